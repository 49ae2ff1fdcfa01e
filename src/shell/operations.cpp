#include "app/app.h"
#include "shell/binding.h"

namespace kelmiro::shell {

// The bound operations: one line each, in the order of their areas.
const std::map<std::string, Operation>& operationTable() {
  static const std::map<std::string, Operation> table = {
      {"GetAppInfo", bindOperation(&app::GetAppInfo)},
      {"PopStartupWavs", bindOperation(&app::PopStartupWavs)},
  };
  return table;
}

}  // namespace kelmiro::shell
