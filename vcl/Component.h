#pragma once
// Components with owners, and the two-phase creation and destruction that lets a form's
// create handler run once the whole object exists and its destroy handler while it still does.
#include <cstddef>
#include <utility>
#include <vector>

#include "VclExport.h"

class VCL_EXPORT TComponent {
public:
    explicit TComponent(TComponent* AOwner);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    // Plain delete is allowed for components without destroy handlers; forms go through Free.
    virtual ~TComponent();

    // Constructs, then runs FinishCreate (a form loads its layout and runs its create
    // handler there). If that throws, the object is freed again and the error passes on.
    template <class T, class... Args> static T* Create(TComponent* AOwner, Args&&... A) {
        T* Obj = new T(AOwner, std::forward<Args>(A)...);
        try {
            static_cast<TComponent*>(Obj)->FinishCreate();
        } catch (...) {
            Obj->Free();
            throw;
        }
        return Obj;
    }
    // BeginDestroy (the destroy handler) while the object is whole, then the owned
    // components, then the object itself. Safe to call on nullptr and more than once in a row
    // from handlers: a component being destroyed ignores a second Free.
    void Free();
    static void Free(TComponent* C) {
        if (C)
            C->Free();
    }

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(size_t(Index)); }
    bool Destroying() const { return FDestroying; }

protected:
    virtual void FinishCreate() {}
    virtual void BeginDestroy() {}
    void DestroyComponents();

private:
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
    bool FDestroying = false;
};
