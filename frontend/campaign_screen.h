#pragma once
#include <cstdint>

#include "frontend/screen.h"

// The campaign list and the co-op screen: the same frame, a title, the list
// and the way back. The co-op items carry no commands: it connects nowhere.
class CampaignScreen final : public Screen {
 public:
  explicit CampaignScreen(bool coop) : coop_(coop) {}
  void Enter(ScreenContext& context, ScreenId id) override;
  void Frame(ScreenContext& context, uint32_t elapsedMs, bool paint) override;
  void Leave(ScreenContext& context, ScreenId next) override;

 private:
  bool coop_;
};
