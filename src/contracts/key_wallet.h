#pragma once
// The key wallet: the balance the character reads, the debt reminder and the
// charge for loading a scene while advertisements are on. Until the wallet
// exists the balance is 0 and nothing is charged or reminded.
namespace lantern {

class KeyWallet {
 public:
  virtual ~KeyWallet() = default;
  // The balance; negative while the player owes advertisements.
  virtual int Count() const { return 0; }
  // Reminds the player of the advertisement debt.
  virtual void RaiseDebt() {}
  // A scene load began while advertisements are on.
  virtual void KeyLoadSceneAsync(int scene) {}
};

}  // namespace lantern
