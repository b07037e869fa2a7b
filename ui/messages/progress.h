#pragma once
// ShowProgress: opens, advances or, called with no text, closes the progress
// window, through the application context's `windowsnew`.

#include "cwindowsnew.h"

#include <QString>
#include <optional>

namespace ajustor {

/// Always true. Does nothing while there is no application context.
bool ShowProgress(const QString& text = {}, int max = 0, const std::optional<QString>& title = std::nullopt,
                  const QString& additionalMessage = {}, bool noLog = false);

} // namespace ajustor
