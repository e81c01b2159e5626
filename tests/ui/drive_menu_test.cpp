// The "File" entries for drive 8 and files dropped on the window, offscreen: the dialog is
// answered as a user would, by filling in its file name and accepting it.
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "core/screen_text.h"
#include "drive/d64_image.h"
#include "roms/builtin_roms.h"
#include "tests/support/d64_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/window_fixture.h"

namespace tamo::test {
namespace {

// Answers the drive dialog when it is shown: types `path` as its file name and accepts, or
// cancels when `path` is empty. Remembers the dialog's title.
class DriveDialogAnswerer : public QObject {
 public:
  explicit DriveDialogAnswerer(QString path) : path_(std::move(path)) {
    qApp->installEventFilter(this);
  }
  ~DriveDialogAnswerer() override { qApp->removeEventFilter(this); }

  std::vector<std::string> titles;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QFileDialog*>(watched);
    if (dialog != nullptr && event->type() == QEvent::Show &&
        dialog->objectName() == "driveDialog") {
      titles.push_back(dialog->windowTitle().toStdString());
      QPointer<QFileDialog> target(dialog);
      QMetaObject::invokeMethod(
          this,
          [this, target] {
            if (!target) return;
            if (path_.isEmpty()) {
              target->reject();
            } else {
              // The file name box, as a user types into it, then the dialog's OK.
              auto* name = target->findChild<QLineEdit*>("fileNameEdit");
              if (name != nullptr) {
                name->setText(path_);
              } else {
                target->selectFile(path_);
              }
              static_cast<QDialog*>(target.data())->accept();
            }
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QString path_;
};

QString qPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

class DriveMenuTest : public WindowTest {
 protected:
  DriveMenuTest() {
    auto disk = drive::D64Image::formatted(petscii("MENU"), petscii("01"));
    EXPECT_TRUE(disk.writeFile(petscii("FIRST"), programBytes(0xC000, 20), false).ok());
    folder.write("disk.d64", disk.bytes());
    folder.write("game.prg", programBytes(0x0801, 30));
    folder.write("odd.d64", std::vector<uint8_t>(777));
    std::filesystem::create_directory(folder.path() / "programs");
  }

  // Sends a drag of `file` onto the window; true when the window takes the drop.
  bool drop(const std::filesystem::path& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(qPath(file))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &dropped);
    return dropped.isAccepted();
  }

  TempFolder folder;
};

TEST_F(DriveMenuTest, LoadD64AttachesTheChosenImageAndPlansItsStart) {
  DriveDialogAnswerer answerer(qPath(folder.path() / "disk.d64"));
  control<QAction>("Load64")->trigger();
  EXPECT_EQ(answerer.titles, std::vector<std::string>{"Load D64"});
  EXPECT_EQ(window.drive8().description(), (folder.path() / "disk.d64").string());
  EXPECT_TRUE(window.autostartPending());
  EXPECT_EQ(m.drive8, &window.drive8());
}

TEST_F(DriveMenuTest, CancelledDialogChangesNothing) {
  DriveDialogAnswerer answerer("");
  for (const char* entry : {"Load64", "loadProgram", "attachFolder"}) {
    control<QAction>(entry)->trigger();
  }
  EXPECT_EQ(answerer.titles.size(), 3u);
  EXPECT_FALSE(window.drive8().present());
  EXPECT_FALSE(window.autostartPending());
}

TEST_F(DriveMenuTest, BadImageIsReportedWithItsNameAndSize) {
  DriveDialogAnswerer answerer(qPath(folder.path() / "odd.d64"));
  MessageBoxAnswerer boxes;
  control<QAction>("Load64")->trigger();
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_NE(boxes.seen[0].text.find("odd.d64 has 777 bytes"), std::string::npos)
      << boxes.seen[0].text;
  EXPECT_FALSE(window.drive8().present());
}

TEST_F(DriveMenuTest, LoadProgramFolderAndDetach) {
  {
    DriveDialogAnswerer answerer(qPath(folder.path() / "game.prg"));
    control<QAction>("loadProgram")->trigger();
    EXPECT_EQ(answerer.titles, std::vector<std::string>{"Load Program"});
  }
  EXPECT_EQ(window.drive8().description(), (folder.path() / "game.prg").string());
  EXPECT_TRUE(window.autostartPending());
  {
    DriveDialogAnswerer answerer(qPath(folder.path() / "programs"));
    control<QAction>("attachFolder")->trigger();
    EXPECT_EQ(answerer.titles, std::vector<std::string>{"Attach Folder as Drive 8"});
  }
  EXPECT_EQ(window.drive8().description(), (folder.path() / "programs").string());
  control<QAction>("detachDrive")->trigger();
  EXPECT_FALSE(window.drive8().present());
}

TEST_F(DriveMenuTest, DroppedProgramsAndImagesStartOtherFilesAreRefused) {
  folder.write("notes.txt", {1, 2, 3});
  EXPECT_FALSE(drop(folder.path() / "notes.txt"));
  EXPECT_FALSE(window.drive8().present());
  EXPECT_TRUE(drop(folder.path() / "game.prg"));
  EXPECT_EQ(window.drive8().description(), (folder.path() / "game.prg").string());
  EXPECT_TRUE(window.autostartPending());
  EXPECT_TRUE(drop(folder.path() / "disk.d64"));
  EXPECT_EQ(window.drive8().description(), (folder.path() / "disk.d64").string());
}

// LDA #'O', JSR $FFD2, LDA #'K', JSR $FFD2, RTS at $C000.
void writeOkProgram(TempFolder& folder) {
  folder.write("ok.prg",
               {0x00, 0xC0, 0xA9, 'O', 0x20, 0xD2, 0xFF, 0xA9, 'K', 0x20, 0xD2, 0xFF, 0x60});
}

// The text screen of the model that runs.
std::string screenText(frmTamo& window) {
  MachineModel& machine = window.models().current();
  const auto memory = machine.processorView();
  std::string screen;
  for (int row = 0; row < kTextRows; ++row) {
    screen += screenRow(memory, machine.screenAddress(), row) + "\n";
  }
  return screen;
}

// The whole way with the built-in ROM set: the dropped program is loaded and run.
TEST(DriveWindow, DroppedProgramRunsOnTheBuiltInRoms) {
  TempFolder folder;
  writeOkProgram(folder);
  frmTamo window;
  window.Form_Load(builtinRoms());
  window.machine().start();
  window.startFile(qPath(folder.path() / "ok.prg"));
  window.machine().runFrames(200);
  EXPECT_FALSE(window.autostartPending());
  const std::string screen = screenText(window);
  EXPECT_NE(screen.find("SYS49152"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\nOK "), std::string::npos) << screen;
}

// A program started while another runs, or with the screen cleared: the machine in use is
// reset, its settings kept, and the program starts at the new prompt.
TEST(DriveWindow, LoadingWhileAProgramRunsResetsTheMachineFirst) {
  TempFolder folder;
  writeOkProgram(folder);
  for (const MachineKind model : {MachineKind::kDesigned, MachineKind::kC64}) {
    SCOPED_TRACE(static_cast<int>(model));
    frmTamo window(WindowOptions{.machine = model});
    window.Form_Load(builtinRoms());
    window.models().start();
    window.models().setSkipLevel(1);
    window.models().runFrames(150);
    window.models().current().typeText("10 PRINT \"{CLR}\";:GOTO 10\nRUN\n");
    window.models().runFrames(150);
    window.startFile(qPath(folder.path() / "ok.prg"));
    window.models().runFrames(600);
    EXPECT_FALSE(window.autostartPending());
    const std::string screen = screenText(window);
    EXPECT_NE(screen.find("\nOK "), std::string::npos) << screen;
    EXPECT_EQ(window.models().skipLevel(), 1) << "the settings stay";
  }
}

}  // namespace
}  // namespace tamo::test
