#include "storecontext.h"

namespace ajustor {

StoreContext::~StoreContext() = default;

} // namespace ajustor
