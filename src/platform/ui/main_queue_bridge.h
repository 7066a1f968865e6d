#pragma once

#include <QSocketNotifier>

namespace tavoro::platform {

/// Runs `DispatchQueue::main()` inside Qt's event loop, for as long as it lives:
///
///     QApplication application(argc, argv);
///     const MainQueueBridge bridge;
///     return application.exec();
class MainQueueBridge {
 public:
  MainQueueBridge();

 private:
  QSocketNotifier notifier_;
};

}  // namespace tavoro::platform
