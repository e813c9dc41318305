#include "acquire/jv_link.h"

namespace torvane {

JvLink::~JvLink() = default;

}  // namespace torvane
