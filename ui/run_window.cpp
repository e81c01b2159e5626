#include "ui/run_window.h"

#include <QApplication>

#include "ui/frm_tamo.h"

namespace tamo {

int runWindow(int& argc, char** argv, const RomImages& roms, const WindowOptions& options) {
  QApplication application(argc, argv);
  auto window = std::make_unique<frmTamo>(options);
  window->Form_Load(roms);
  window->showCentred();
  window->startTimer1();
  QApplication::exec();
  return 0;
}

}  // namespace tamo
