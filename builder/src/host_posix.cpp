// POSIX: ':' between PATH pieces; no fixed tool folders and no Visual Studio.
#include "kzm4/builder/host.h"

namespace kzm4::builder {

const HostFacts& host_facts() {
  static const HostFacts facts{':', {}, {}, "winget"};
  return facts;
}

}  // namespace kzm4::builder
