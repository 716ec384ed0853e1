#include "web/UserAgent.h"

namespace vlm {

// The host build has no interface table or version to ask; the fingerprint covers the tag only.
MachineFacts CollectMachineFacts() { return MachineFacts{}; }

}  // namespace vlm
