/*
 * Counts a detection before calling the handler, which therefore sees the new total.
 */
#include "platform/store/TamperMonitor.h"

namespace bs::store {

void TamperMonitor::Report() {
    ++detections_;
    if (handler_) handler_();
}

}  // namespace bs::store
