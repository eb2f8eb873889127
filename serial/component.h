#pragma once
// The small component base the serial component builds on: an owner, a name, the loading
// phase, and a notice to components that hold a reference to one that is being destroyed.

#include <string>
#include <vector>

enum TOperation { opInsert, opRemove };

class TComponent {
  public:
    explicit TComponent(TComponent* owner = nullptr) : owner_(owner) {}
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    // While loading, property setters store values without acting on them; EndLoading runs
    // Loaded, where the component does what it deferred.
    bool Loading() const { return loading_; }
    void BeginLoading() { loading_ = true; }
    void EndLoading() {
        loading_ = false;
        Loaded();
    }

    // Asks for Notification(this, opRemove) on `other` when this component is destroyed.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

  protected:
    // Tells every component that asked for it that this one goes away. A derived destructor
    // calls it while its own members still exist; the base destructor calls it again (no-op).
    void NotifyFreeing();
    virtual void Loaded() {}
    // Called on every component that asked for it when `component` is being destroyed.
    virtual void Notification(TComponent* component, TOperation operation) {
        (void)component;
        (void)operation;
    }

  private:
    TComponent* owner_;
    std::string name_;
    bool loading_ = false;
    std::vector<TComponent*> notified_;  // components told when this one goes away
};
