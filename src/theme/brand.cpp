/*
 * Keeps the process's brand in one atomic, which threads can read and set without a lock.
 */
#include "theme/brand.h"

#include <atomic>

namespace tavoro::theme {
namespace {

std::atomic<Brand> processBrand = Brand::tavoro;

}  // namespace

Brand currentBrand() {
  return processBrand;
}

void setCurrentBrand(Brand brand) {
  processBrand = brand;
}

}  // namespace tavoro::theme
