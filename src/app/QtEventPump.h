#pragma once

#include <QCoreApplication>

#include "platform/EventPump.h"

namespace qv {

class QtEventPump final : public EventPump {
 public:
  void runPending() override { QCoreApplication::processEvents(); }
};

}  // namespace qv
