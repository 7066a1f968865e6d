#pragma once

namespace tavoro::theme {

/// Whose look the design system draws.
enum class Brand { tavoro, vpn, keyring, coffer };

/// One value for the process, `tavoro` until it is set. Safe from any thread.
Brand currentBrand();
void setCurrentBrand(Brand brand);

/// Gives a provider the process's brand as a property of its own.
struct BrandAccess {
  Brand brand() const { return currentBrand(); }
  void setBrand(Brand brand) const { setCurrentBrand(brand); }
};

}  // namespace tavoro::theme
