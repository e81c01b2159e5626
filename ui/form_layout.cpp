#include "ui/form_layout.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QRect>
#include <QTimer>
#include <algorithm>
#include <map>
#include <string>

#include "ui/border_box.h"
#include "ui/vic_display.h"

namespace tamo {
namespace {

// The design names "MS Sans Serif" at 8.25 points, 11 pixels on the screen it was laid out
// on. Where that face is missing a condensed sans face takes its place, as the usual ones
// run wider and cut the captions off at the design sizes. Sized in pixels like the
// controls, so captions keep fitting on screens of any density.
QFont controlFont() {
  QFont font;
  font.setFamilies({"MS Sans Serif", "DejaVu Sans Condensed", "Liberation Sans Narrow"});
  font.setPixelSize(11);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// The check box indicator and its gap to the caption in the design's sizes (13 and 4
// pixels): the indicator fits the 13-pixel-high boxes and the caption keeps its room.
class CheckBoxMetrics final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
        return 13;
      case PM_CheckBoxLabelSpacing:
        return 4;
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }
};

// No text is ever printed in this font; the box names it all the same.
QFont borderBoxFont() {
  QFont font("Commodore 64");
  font.setPointSizeF(6.75);
  return font;
}

// Where "Terminal" is missing, a fixed-pitch font keeps the columns of the disassembly.
QFont disassemblyFont() {
  QFont font;
  font.setFamilies({"Terminal", "DejaVu Sans Mono", "Liberation Mono", "Monospace"});
  font.setPixelSize(12);  // 9 points on the design's screen
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

enum class Kind { kFrame, kTextBox, kReadOnlyTextBox, kLabel, kCheckBox };

struct ControlPlan {
  Kind kind;
  const char* name;
  const char* parent;  // nullptr: the window's inner area
  int x, y, width, height;
  const char* text;
};

// `Text1` and `Timer2` are made apart, having settings of their own.
constexpr ControlPlan kDebuggerPanel[] = {
    {Kind::kFrame, "Frame2", nullptr, 0, kDebuggerPanelTop, 377, 281, "Debugger"},
    {Kind::kFrame, "Frame3", "Frame2", 8, 16, 161, 113, "6510 CPU Registers"},
    {Kind::kReadOnlyTextBox, "Text2", "Frame3", 8, 16, 33, 19, "Text2"},
    {Kind::kLabel, "Label2", "Frame3", 48, 16, 33, 17, "Acc"},
    {Kind::kReadOnlyTextBox, "Text3", "Frame3", 8, 40, 33, 19, "Text2"},
    {Kind::kLabel, "Label3", "Frame3", 48, 40, 33, 17, "Xreg"},
    {Kind::kReadOnlyTextBox, "Text4", "Frame3", 8, 64, 33, 19, "Text2"},
    {Kind::kLabel, "Label4", "Frame3", 48, 64, 33, 17, "Yreg"},
    {Kind::kReadOnlyTextBox, "Text5", "Frame3", 8, 88, 33, 19, "Text2"},
    {Kind::kLabel, "Label5", "Frame3", 48, 88, 81, 17, "Stack Pointer"},
    {Kind::kReadOnlyTextBox, "Text8", "Frame3", 80, 16, 33, 19, "Text8"},
    {Kind::kLabel, "Label6", "Frame3", 120, 16, 33, 17, "Status"},
    {Kind::kFrame, "Frame4", "Frame2", 8, 136, 169, 137, "Proccesor Flags"},
    {Kind::kCheckBox, "Check1", "Frame4", 8, 16, 65, 13, "N-----flag"},
    {Kind::kCheckBox, "Check2", "Frame4", 8, 32, 65, 13, "Z-----flag"},
    {Kind::kCheckBox, "Check3", "Frame4", 8, 48, 65, 13, "C-----flag"},
    {Kind::kCheckBox, "Check4", "Frame4", 8, 64, 65, 13, "I-----flag"},
    {Kind::kCheckBox, "Check5", "Frame4", 8, 80, 65, 13, "D-----flag"},
    {Kind::kCheckBox, "Check6", "Frame4", 8, 96, 65, 13, "V-----flag"},
    {Kind::kCheckBox, "Check7", "Frame4", 8, 112, 65, 13, "B-----flag"},
    {Kind::kReadOnlyTextBox, "Text9", "Frame4", 104, 16, 49, 19, "Text9"},
    {Kind::kLabel, "Label1", "Frame2", 192, 48, 73, 17, "Disassembly"},
    {Kind::kFrame, "Frame5", "Frame2", 184, 216, 97, 57, "Program Counter"},
    {Kind::kTextBox, "Text6", "Frame5", 16, 24, 65, 19, ""},
    {Kind::kFrame, "Frame6", "Frame2", 288, 216, 81, 57, "Raster Cmp"},
    {Kind::kTextBox, "Text7", "Frame6", 8, 24, 65, 19, ""},
};

QWidget* makeControl(const ControlPlan& plan, QWidget* parent) {
  const QString text = QString::fromLatin1(plan.text);
  switch (plan.kind) {
    case Kind::kFrame:
      return new QGroupBox(text, parent);
    case Kind::kTextBox:
      return new QLineEdit(text, parent);
    case Kind::kReadOnlyTextBox: {
      auto* box = new QLineEdit(text, parent);
      box->setReadOnly(true);
      return box;
    }
    case Kind::kLabel:
      return new QLabel(text, parent);
    case Kind::kCheckBox:
      return new QCheckBox(text, parent);
  }
  return nullptr;
}

// The design's display part: `Frame1` in the inner area, `Boder` in it, `VicDisplay` in that.
constexpr QRect kFrame1(1, 0, 376, 286);
constexpr QRect kBoder(8, 11, 360, 263);
constexpr QRect kVicDisplay(16, 24, 320, 208);
constexpr int kPanelGap = kDebuggerPanelTop - kInnerHeight;

QRect scaled(const QRect& rect, double scale) {
  return QRect(qRound(rect.x() * scale), qRound(rect.y() * scale), qRound(rect.width() * scale),
               qRound(rect.height() * scale));
}

void placeBorderBox(const DisplayControls& display, const QRect& boder, double scale) {
  display.Boder->setGeometry(boder);
  if (display.wholeDisplay) {
    const double fit = std::min(static_cast<double>(boder.width()) / display.wholeWidth,
                                static_cast<double>(boder.height()) / display.wholeHeight);
    const QSize size(qRound(display.wholeWidth * fit), qRound(display.wholeHeight * fit));
    display.vicDisplay->setGeometry(QRect(
        QPoint((boder.width() - size.width()) / 2, (boder.height() - size.height()) / 2), size));
    return;
  }
  display.vicDisplay->setGeometry(scaled(kVicDisplay, scale));
}

}  // namespace

QSize innerSizeFor(int factor, bool withDebugger) {
  const int height = withDebugger ? kInnerHeightWithDebugger - kInnerHeight : 0;
  return QSize(kInnerWidth * factor, kInnerHeight * factor + height);
}

void placeAtSize(const DisplayControls& display, QWidget& debuggerPanel, int factor) {
  display.Boder->parentWidget()->setGeometry(scaled(kFrame1, factor));
  placeBorderBox(display, scaled(kBoder, factor), factor);
  debuggerPanel.move(0, kInnerHeight * factor + kPanelGap);
}

void placeFillingScreen(const DisplayControls& display, const QSize& area) {
  display.Boder->parentWidget()->setGeometry(QRect(QPoint(0, 0), area));
  const double scale = std::min(static_cast<double>(area.width()) / kBoder.width(),
                                static_cast<double>(area.height()) / kBoder.height());
  const QSize size(qRound(kBoder.width() * scale), qRound(kBoder.height() * scale));
  const QPoint corner((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
  placeBorderBox(display, QRect(corner, size), scale);
}

DisplayControls buildDisplayPart(QWidget& inner) {
  auto* frame = new QGroupBox(&inner);
  frame->setObjectName("Frame1");
  frame->setFont(controlFont());
  frame->setGeometry(kFrame1);

  DisplayControls controls;
  controls.Boder = new BorderBox(frame);
  controls.Boder->setObjectName("Boder");
  controls.Boder->setFont(borderBoxFont());
  controls.Boder->setGeometry(kBoder);
  controls.Boder->setEnabled(false);  // neither it nor the picture takes mouse or keys

  controls.vicDisplay = new VicDisplay(controls.Boder);
  controls.vicDisplay->setObjectName("VicDisplay");
  controls.vicDisplay->setGeometry(kVicDisplay);
  return controls;
}

DebuggerControls buildDebuggerPanel(QWidget& inner) {
  std::map<std::string, QWidget*> made;
  for (const ControlPlan& plan : kDebuggerPanel) {
    QWidget* parent = plan.parent == nullptr ? &inner : made.at(plan.parent);
    QWidget* control = makeControl(plan, parent);
    control->setObjectName(plan.name);
    control->setGeometry(plan.x, plan.y, plan.width, plan.height);
    made[plan.name] = control;
  }
  QWidget* panel = made.at("Frame2");
  panel->setFont(controlFont());
  auto* checkBoxMetrics = new CheckBoxMetrics;
  checkBoxMetrics->setParent(panel);  // a later child than the boxes: deleted after them

  auto* disassembly = new QPlainTextEdit(panel);
  disassembly->setObjectName("Text1");
  disassembly->setGeometry(184, 16, 185, 193);
  disassembly->setReadOnly(true);
  disassembly->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  disassembly->setLineWrapMode(QPlainTextEdit::NoWrap);
  disassembly->setFont(disassemblyFont());
  // A label lies beneath the text boxes of its frame, so `Label1` is hidden by `Text1`.
  made.at("Label1")->lower();

  auto* neverFires = new QTimer(made.at("Frame4"));
  neverFires->setObjectName("Timer2");
  neverFires->setInterval(0);

  auto textBox = [&](const char* name) { return static_cast<QLineEdit*>(made.at(name)); };
  DebuggerControls controls;
  controls.Text2 = textBox("Text2");
  controls.Text3 = textBox("Text3");
  controls.Text4 = textBox("Text4");
  controls.Text5 = textBox("Text5");
  controls.Text6 = textBox("Text6");
  controls.Text7 = textBox("Text7");
  controls.Text8 = textBox("Text8");
  controls.Text9 = textBox("Text9");
  for (size_t i = 0; i < controls.flagBoxes.size(); ++i) {
    const std::string name = "Check" + std::to_string(i + 1);
    controls.flagBoxes[i] = static_cast<QCheckBox*>(made.at(name));
    controls.flagBoxes[i]->setStyle(checkBoxMetrics);
  }
  controls.Text1 = disassembly;
  return controls;
}

}  // namespace tamo
