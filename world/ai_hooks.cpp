/*
 * Bookkeeping over the unit manager's AI slot array: a slot is free while its unitIndex is -1,
 * AddUnit takes the lowest free one, and every lookup goes through the manager's FindAISlot.
 */
#include "world/ai_hooks.h"

int32_t SlotOnlyAI::AddUnit(int32_t unitSlot) {
  if (!IsUnitSlotInRange(unitSlot)) return -1;
  auto& slots = units_.AISlots();
  for (int32_t i = 0; i < kMaxAISlots; ++i) {
    AIData& ai = slots[static_cast<size_t>(i)];
    if (ai.unitIndex != -1) continue;
    const int32_t notify = ai.isStuckNotify;  // a new binding leaves it as it was
    ai.Free();
    ai.isStuckNotify = notify;
    ai.unitIndex = unitSlot;
    return i;
  }
  return -1;
}

void SlotOnlyAI::RemoveUnit(int32_t unitSlot) {
  const int32_t i = units_.FindAISlot(unitSlot);
  if (i >= 0) units_.AISlots()[static_cast<size_t>(i)].Free();
}

void SlotOnlyAI::ClearSlots() {
  // Only the binding is dropped here; the slot's other fields stay until AddUnit calls Free on it,
  // and that call keeps isStuckNotify.
  for (AIData& ai : units_.AISlots()) ai.unitIndex = -1;
}

bool SlotOnlyAI::HasFreeSlot() const {
  for (const AIData& ai : units_.AISlots()) {
    if (ai.unitIndex == -1) return true;
  }
  return false;
}

AIData* SlotOnlyAI::FindSlot(int32_t unitSlot) {
  const int32_t i = units_.FindAISlot(unitSlot);
  return i >= 0 ? &units_.AISlots()[static_cast<size_t>(i)] : nullptr;
}

AIState SlotOnlyAI::GetAIState(int32_t unitSlot) const {
  const int32_t i = units_.FindAISlot(unitSlot);
  return i >= 0 ? units_.AISlots()[static_cast<size_t>(i)].aiState : AIState::Error;
}
