#include "serial/component.h"

#include <algorithm>

TComponent::~TComponent() {
    NotifyFreeing();
}

void TComponent::NotifyFreeing() {
    // Copy first: a notified component may remove itself from the list while being told.
    auto notified = notified_;
    notified_.clear();
    for (TComponent* c : notified) {
        c->RemoveFreeNotification(this);
        c->Notification(this, opRemove);
    }
}

void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    if (std::find(notified_.begin(), notified_.end(), other) == notified_.end())
        notified_.push_back(other);
    // The relation is mutual so that whichever goes first tells the other.
    if (std::find(other->notified_.begin(), other->notified_.end(), this) == other->notified_.end())
        other->notified_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    notified_.erase(std::remove(notified_.begin(), notified_.end(), other), notified_.end());
}
