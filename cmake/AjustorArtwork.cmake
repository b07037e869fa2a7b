# ajustor_artwork(NAME <name> SOURCE <generator.cpp> FOR <library> FILES <file>...)
# Builds a small QPainter generator and runs it at build time, so that the
# pictures a window loads are drawn by us and laid out in ${AJUSTOR_RUNTIME_DIR}/Icos.
# The library that shows them depends on the pictures.
function(ajustor_artwork)
  cmake_parse_arguments(A "" "NAME;SOURCE;FOR" "FILES" ${ARGN})
  set(generator ajustor_draw${A_NAME})
  add_executable(${generator} ${A_SOURCE})
  target_link_libraries(${generator} PRIVATE Qt6::Gui)
  # The generator is a build tool, not part of the program.
  set_target_properties(${generator} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(icos ${AJUSTOR_RUNTIME_DIR}/Icos)
  list(TRANSFORM A_FILES PREPEND ${icos}/ OUTPUT_VARIABLE outputs)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icos}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:${generator}> ${icos}
    DEPENDS ${generator}
    COMMENT "Drawing the ${A_NAME} pictures into ${icos}"
    VERBATIM)
  add_custom_target(ajustor_${A_NAME}_artwork ALL DEPENDS ${outputs})
  if(TARGET ${A_FOR})
    add_dependencies(${A_FOR} ajustor_${A_NAME}_artwork)
  endif()
endfunction()
