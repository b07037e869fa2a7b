#pragma once
// Qt's own texts (the file chooser, the text boxes' context menu, standard
// buttons) in Brazilian Portuguese, from the translations Qt installs.

namespace ajustor {

/// Installs Qt's Brazilian Portuguese translation once per process. False,
/// with Qt left in English, when the translation file is not installed
/// (Debian: qt6-translations-l10n).
bool installQtTranslations();

} // namespace ajustor
