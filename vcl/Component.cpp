#include "Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner) {
        auto& Siblings = FOwner->FComponents;
        Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    }
}

void TComponent::Free() {
    if (FDestroying)
        return;
    FDestroying = true;
    BeginDestroy();
    DestroyComponents();
    delete this;
}

void TComponent::DestroyComponents() {
    // Newest first, as each Free takes itself out of the list.
    while (!FComponents.empty()) {
        TComponent* C = FComponents.back();
        if (C->FDestroying) {
            // Already on its way out (its Free is further up the stack); just forget it.
            C->FOwner = nullptr;
            FComponents.pop_back();
            continue;
        }
        C->Free();
    }
}
