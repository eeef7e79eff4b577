#pragma once
// What the game rules ask of the enemy AI. The game plugs its AIController in;
// without one the rules run on SlotOnlyAI, which keeps the eight AI slots of
// the unit manager but never thinks.
#include <cstdint>

#include "world/unit.h"

class AIHooks {
 public:
  virtual ~AIHooks() = default;

  // One AI step over the eight slots, before any unit moves.
  virtual void Update(int32_t elapsed) = 0;
  // Binds the unit to the first free slot (None, dormant); the slot or -1.
  virtual int32_t AddUnit(int32_t unitSlot) = 0;
  // Frees the unit's slot; nothing when it has none.
  virtual void RemoveUnit(int32_t unitSlot) = 0;
  // Marks all eight slots free (a level load, the start of the boss fight).
  virtual void ClearSlots() = 0;
  virtual bool HasFreeSlot() const = 0;
  // The slot that drives the unit, null when none.
  virtual AIData* FindSlot(int32_t unitSlot) = 0;
  // The unit's AI state; Error when it has no slot.
  virtual AIState GetAIState(int32_t unitSlot) const = 0;
  // The player was killed: every driven unit charges.
  virtual void AlertAll() = 0;
  // Two enemy units touched (a in the lower slot).
  virtual void OnAIContact(int32_t a, int32_t b) = 0;
};

// Slot bookkeeping only: units get and lose slots, nothing decides or moves.
class SlotOnlyAI : public AIHooks {
 public:
  explicit SlotOnlyAI(UnitManager& units) : units_(units) {}

  void Update(int32_t) override {}
  int32_t AddUnit(int32_t unitSlot) override;
  void RemoveUnit(int32_t unitSlot) override;
  void ClearSlots() override;
  bool HasFreeSlot() const override;
  AIData* FindSlot(int32_t unitSlot) override;
  AIState GetAIState(int32_t unitSlot) const override;
  void AlertAll() override {}
  void OnAIContact(int32_t, int32_t) override {}

 private:
  UnitManager& units_;
};
