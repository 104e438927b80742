// The main() of every in-process window test: Qt's offscreen platform unless another is asked
// for, and a private XDG_RUNTIME_DIR, since the window under test takes the single-instance lock
// and must not meet a copy of the tool the user is running.
#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QtTest>

#include "application.h"
#include "test_support.h"

namespace orva::test {

template <typename TestCase>
int RunWindowTest(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TempDir runtime;
  ::chmod(runtime.path().c_str(), 0700);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
  TApplication application(argc, argv);
  TestCase test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace orva::test
