#pragma once

// Glue between this layer and Firebird's object-oriented client API. Only the sources of
// platform/db include <firebird/Interface.h>; everything above them sees the wrappers.

#include "platform/db/Error.h"

#include <firebird/Interface.h>

namespace corvelane::fb::detail {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// A status vector that turns a failed call into corvelane::fb::Error.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* operator&() { return &m_wrapper; }
    bool failed() const;
    // Throws the pending error, if any, and clears it.
    void check();
    Error error() const;
    void clear() { m_wrapper.init(); }

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// The one place that knows the reference-count rule of the API: a successful detach,
// commit, rollback, free or close also releases the interface; a failed one leaves the
// reference with the caller, who must release it. Returns the error of the failed call.
template <class Interface, class Close>
void closeOrRelease(Interface*& object, Close close) {
    if (!object)
        return;
    Status status;
    close(object, &status);
    if (status.failed())
        object->release();
    object = nullptr;
}

// The same for a call whose failure the caller must hear of: the reference is settled first,
// then the error is raised.
template <class Interface, class Close>
void closeOrReleaseChecked(Interface*& object, Close close) {
    if (!object)
        return;
    Status status;
    close(object, &status);
    const bool failed = status.failed();
    if (failed)
        object->release();
    object = nullptr;
    if (failed)
        status.check();
}

} // namespace corvelane::fb::detail
