// dorvaxel: removes the installation described by the uninstall information file named on
// the command line.

#include <QApplication>
#include <memory>

#include "app/dorvaxel/window_message_boxes.h"
#include "runtime/platform/display.h"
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
  // Started from the desktop, its questions are windows; without a display, terminal prompts.
  std::unique_ptr<QApplication> app;
  std::unique_ptr<trv::uninstall::MessageBoxes> boxes;
  if (trv::platform::hasDisplay()) {
    int qtArgc = 1;
    app = std::make_unique<QApplication>(qtArgc, argv);
    boxes = std::make_unique<trv::app::WindowMessageBoxes>();
  } else {
    boxes = std::make_unique<trv::uninstall::TerminalMessageBoxes>();
  }
  const auto registryFile = trv::platform::defaultRegistryFile();
  if (!registryFile) {
    (void)boxes->show({trv::platform::kNoHomeMessage, "Brontavelium",
                       trv::uninstall::MessageIcon::kError, trv::uninstall::MessageButtons::kOk,
                       trv::uninstall::MessageAnswer::kOk});
    return trv::uninstall::kExitFailed;
  }
  trv::platform::FileRegistry registry(*registryFile);
  trv::platform::InstanceRegistry instances;
  trv::uninstall::FolderRemover remover;
  trv::uninstall::UninstallEnvironment env{*boxes, registry, instances, remover};
  return trv::uninstall::runProgram(trv::uninstall::CRefString(std::string_view(commandLine)), env);
}
