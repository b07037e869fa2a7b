/*
 * Keeps one program-wide pointer to the installed opener; setting another replaces it without
 * deleting the old one.
 */
#include "validationlist.h"

namespace ajustor {

ValidationListOpener::~ValidationListOpener() = default;

namespace {
ValidationListOpener* g_opener = nullptr;
}

ValidationListOpener* validationListOpener() {
    return g_opener;
}
void setValidationListOpener(ValidationListOpener* opener) {
    g_opener = opener;
}

} // namespace ajustor
