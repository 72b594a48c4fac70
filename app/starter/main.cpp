// trvnel-starter DBFOLDER: makes DBFOLDER a usable database folder when it holds none yet, as
// the installer would: the users file with the first administrator, the system record and the
// other data files empty. A folder that already holds data files is left as it is.
// trvnel-starter --workstation: prepares this workstation as its first start does (a starter
// database and mail settings, where it has none).

#include <cstdio>
#include <string>

#include "app/starter/workstation_setup.h"
#include "core/data/database_tool.h"
#include "runtime/platform/folders.h"

namespace {

int prepareFolder(const std::string& folder) {
  if (trv::core::holdsDataFiles(folder)) {
    std::printf("%s already holds a database; left as it is\n", folder.c_str());
    return 0;
  }
  const trv::core::ToolResult r = trv::core::createStarterDatabase(folder);
  if (!r.ok) {
    std::fprintf(stderr, "trvnel-starter: %s\n", r.message.c_str());
    return 1;
  }
  std::printf("created a starter database in %s\n", folder.c_str());
  return 0;
}

int prepareThisWorkstation() {
  const auto config = trv::platform::configFolder();
  const auto program = trv::platform::programFolder();
  if (!config || !program) {
    std::fprintf(stderr, "trvnel-starter: %s\n", trv::platform::kNoHomeMessage);
    return 1;
  }
  const trv::app::WorkstationSetup r = trv::app::prepareWorkstation(*config, *program);
  if (!r.ok) {
    std::fprintf(stderr, "trvnel-starter: %s\n", r.message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: trvnel-starter DBFOLDER\n       trvnel-starter --workstation\n");
    return 2;
  }
  const std::string arg = argv[1];
  if (arg == "--workstation") return prepareThisWorkstation();
  return prepareFolder(arg);
}
