#pragma once
// A level's shooting figures, which a turning head waits for. Implemented by
// the level scripts that have them; a designer reference points at one.
namespace lantern {

class ShooterState {
 public:
  virtual ~ShooterState() = default;
  virtual bool IsStopped() const = 0;
};

}  // namespace lantern
