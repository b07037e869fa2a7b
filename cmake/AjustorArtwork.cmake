# ajustor_artwork(NAME <name> SOURCE <generator.cpp> FOR <library> FILES <file>...
#                 [ICONS ajustor-<size>.png...])
# Builds a small QPainter generator and runs it at build time, so that the
# pictures a window loads are drawn by us and laid out in ${AJUSTOR_RUNTIME_DIR}/Icos.
# The library that shows them depends on the pictures. FILES are installed
# with the program's files; ICONS (drawn into the same folder) are installed
# as the application icon of the desktop in the size their name says.
function(ajustor_artwork)
  cmake_parse_arguments(A "" "NAME;SOURCE;FOR" "FILES;ICONS" ${ARGN})
  set(generator ajustor_draw${A_NAME})
  add_executable(${generator} ${A_SOURCE})
  target_link_libraries(${generator} PRIVATE Qt6::Gui)
  # The generator is a build tool, not part of the program.
  set_target_properties(${generator} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(icos ${AJUSTOR_RUNTIME_DIR}/Icos)
  list(TRANSFORM A_FILES PREPEND ${icos}/ OUTPUT_VARIABLE pictures)
  list(TRANSFORM A_ICONS PREPEND ${icos}/ OUTPUT_VARIABLE icons)
  add_custom_command(
    OUTPUT ${pictures} ${icons}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icos}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:${generator}> ${icos}
    DEPENDS ${generator}
    COMMENT "Drawing the ${A_NAME} pictures into ${icos}"
    VERBATIM)
  add_custom_target(ajustor_${A_NAME}_artwork ALL DEPENDS ${pictures} ${icons})
  if(TARGET ${A_FOR})
    add_dependencies(${A_FOR} ajustor_${A_NAME}_artwork)
  endif()

  install(FILES ${pictures} DESTINATION ${AJUSTOR_INSTALL_DATADIR}/Icos)
  foreach(icon ${A_ICONS})
    if(NOT icon MATCHES "^ajustor-([0-9]+)\\.png$")
      message(FATAL_ERROR "application icon ${icon}: expected ajustor-<size>.png")
    endif()
    set(size ${CMAKE_MATCH_1})
    install(FILES ${icos}/${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ajustor.png)
  endforeach()
endfunction()
