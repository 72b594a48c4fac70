// dorvaxel: removes the installation described by the uninstall information file named on
// the command line.

#include "runtime/platform/folders.h"
#include "runtime/platform/instance_registry.h"
#include "runtime/platform/registry.h"
#include "uninstall/uninstall_run.h"

int main(int argc, char** argv) {
  // The whole argument text is the path: arguments the shell split at blanks are joined again.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  trv::uninstall::TerminalMessageBoxes boxes;
  const auto registryFile = trv::platform::defaultRegistryFile();
  if (!registryFile) {
    (void)boxes.show({trv::platform::kNoHomeMessage, "Brontavelium",
                      trv::uninstall::MessageIcon::kError, trv::uninstall::MessageButtons::kOk,
                      trv::uninstall::MessageAnswer::kOk});
    return trv::uninstall::kExitFailed;
  }
  trv::platform::FileRegistry registry(*registryFile);
  trv::platform::InstanceRegistry instances;
  trv::uninstall::FolderRemover remover;
  trv::uninstall::UninstallEnvironment env{boxes, registry, instances, remover};
  return trv::uninstall::runProgram(trv::uninstall::CRefString(std::string_view(commandLine)), env);
}
