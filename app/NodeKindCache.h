#pragma once
#include <algorithm>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Node.h"

namespace dj {

// Asks whether nodes are a T, with the dynamic cast run only for kinds of node not yet known not to be
// one: a walk over a scene meets the same few kinds (dice, sprites, labels) again and again, and a cast
// through a deep class tree costs far more than a look at the node's type. Kept for one walk.
template <class T>
class NodeKindCache {
  public:
    // The node as a T (const for a const node), or null.
    template <class N>
    auto as(N* node) {
        static_assert(std::is_base_of_v<eng::Node, std::remove_const_t<N>>);
        using Result = std::conditional_t<std::is_const_v<N>, const T*, T*>;
        const std::type_info* kind = &typeid(*node);
        if (std::find(notT_.begin(), notT_.end(), kind) != notT_.end()) return Result{};
        Result cast = dynamic_cast<Result>(node);
        if (!cast) notT_.push_back(kind);
        return cast;
    }

  private:
    std::vector<const std::type_info*> notT_;
};

}  // namespace dj
