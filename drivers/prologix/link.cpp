/*
 * Picks a TCP or a serial link by the endpoint's kind alone.
 */
#include "drivers/prologix/link.h"

namespace prologix {

std::unique_ptr<Link> OpenLink(const Endpoint& endpoint) {
  return endpoint.kind == Endpoint::Kind::kTcp ? OpenTcpLink(endpoint) : OpenSerialLink(endpoint);
}

}  // namespace prologix
