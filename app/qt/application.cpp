#include "application.h"

#include <QGuiApplication>
#include <QMargins>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace orva {
namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TApplication::ErrorAnswer TApplication::ShowErrorMessageBox(const QString& caption,
                                                            const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok | QMessageBox::Abort);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  return box.exec() == QMessageBox::Abort ? TApplication::ErrorAnswer::kAbort
                                          : TApplication::ErrorAnswer::kOk;
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), error_dialog_(ShowErrorMessageBox) {
  // Closing the main window ends the program through its own close sequence.
  setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() { DeleteMainForm(); }

ApplicationLogic::ErrorAnswer TApplication::AskErrorDialog(const std::string& caption,
                                                           const std::string& text) {
  return error_dialog_(FromUtf8(caption), FromUtf8(text));
}

void TApplication::OnTerminate() {
  quit();
  emit TerminationRequested();
}

void TApplication::ShowMainFormCentred() {
  main_widget_->winId();
  CentreMainForm(false);
  main_widget_->show();
  // A window manager puts its frame round the window only as it maps it; centre the frame
  // again once it is known.
  if (QWindow* window = main_widget_->windowHandle()) window->installEventFilter(this);
}

void TApplication::RunLoop() { exec(); }

void TApplication::ProcessPendingOnce() { processEvents(); }

void TApplication::DeleteMainForm() { delete main_widget_.data(); }

QMargins TApplication::FrameMargins() const {
  const QWindow* window = main_widget_->windowHandle();
  return window != nullptr ? window->frameMargins() : QMargins();
}

void TApplication::CentreMainForm(bool shown) {
  // The whole window, frame included, in the middle of the screen's work area. Before it is
  // shown Qt places the frame itself; once shown, it is placed by its client area, which every
  // window manager takes literally (some take a frame position for the client's).
  centred_margins_ = FrameMargins();
  const QRect screen = main_widget_->screen()->availableGeometry();
  const QSize size = main_widget_->size().grownBy(centred_margins_);
  const QPoint frame(screen.x() + (screen.width() - size.width()) / 2,
                     screen.y() + (screen.height() - size.height()) / 2);
  QWindow* window = main_widget_->windowHandle();
  if (shown && window != nullptr) {
    window->setPosition(frame + QPoint(centred_margins_.left(), centred_margins_.top()));
  } else {
    main_widget_->move(frame);
  }
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
  QWindow* window = main_widget_ ? main_widget_->windowHandle() : nullptr;
  if (watched != window || window == nullptr) return QApplication::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Move:
    case QEvent::Resize: {
      // A window manager may finish the frame in steps, and before it has reparented the
      // window the margins can come out negative, which is no frame at all.
      const QMargins margins = FrameMargins();
      if (margins != centred_margins_ && margins.left() >= 0 && margins.top() >= 0 &&
          margins.right() >= 0 && margins.bottom() >= 0) {
        CentreMainForm(true);
      }
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
      // From here on the user places the window.
      window->removeEventFilter(this);
      break;
    default:
      break;
  }
  return QApplication::eventFilter(watched, event);
}

void TApplication::EndProcess() {
  // Leave from inside the event that failed without unwinding back into the toolkit; the files
  // are already complete (every write replaces its file whole) and the kernel releases the
  // single-instance lock.
  std::fflush(nullptr);
  std::_Exit(0);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException();
    return false;
  }
}

}  // namespace orva
