#include "unit1.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

#include "application.h"

namespace orva {

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  // The form description: ValueListEditor1, Button1, Button2, StatusBar1, Button3.
  setupUi(this);
  ValueListEditor1->SetTable(Grid());
  auto* panel = new QLabel(QStringLiteral("Developed with CodeTyphon"), StatusBar1);
  panel->setObjectName(QStringLiteral("StatusBar1Panel0"));
  panel->setMinimumWidth(50);
  StatusBar1->addWidget(panel, 1);

  // The components without a face of their own, in the same order.
  OpenDialog1 = std::make_unique<TOpenDialog>(DialogSettings(), this);
  CreateIniPropStorage1();
  CreateUniqueInstance1();

  connect(Button1, &QPushButton::clicked, this,
          [this] { TApplication::Dispatch([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { TApplication::Dispatch([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this,
          [this] { TApplication::Dispatch([this] { Button3Click(); }); });
  for (QPushButton* button : {Button1, Button2, Button3}) button->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Enter and the keypad's Enter press the button that has the focus, as on Windows; Qt's own
  // buttons take only the space bar outside a dialog. No button becomes a default one.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* button = qobject_cast<QPushButton*>(watched);
    const Qt::KeyboardModifiers others =
        key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (button != nullptr && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        others == Qt::NoModifier) {
      if (!key->isAutoRepeat()) button->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

TForm1::~TForm1() {
  // The grid shows the table of Form1Logic, which goes before the child widgets would.
  delete ValueListEditor1;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The window stays open unless the whole close sequence succeeds.
  event->ignore();
  TApplication::Dispatch([this, event] {
    CloseRequested();
    event->accept();
  });
}

bool TForm1::RunOpenDialog() { return OpenDialog1->Execute(); }

void TForm1::CloseWindow() { close(); }

void TForm1::TerminateApplication() {
  if (auto* application = TApplication::Instance()) application->Terminate();
}

}  // namespace orva
