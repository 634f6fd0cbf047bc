/*
 * Takes each triplet from the application and answers it in the manager or passes it to the open
 * source that its destination names by Id. Opening the manager fetches a new source list, and a
 * source's position in it plus one is its Id until the manager closes. A source has to be opened
 * before it is addressed, and all of them closed before the manager can be. The base class for
 * sources adds a condition code of their own and a message queue that wakes the application when
 * something is added.
 */
#include "platform/twain/SourceManager.h"

#include "platform/twain/Memory.h"
#include "platform/twain/SaneSource.h"

#include <algorithm>
#include <cstring>

namespace twain {

namespace {

// The bound keeps the comparison inside the fixed-size name fields.
bool SameName(const char* a, const char* b) { return std::strncmp(a, b, TwStr32Size) == 0; }

}  // namespace

// SANE supplies the sources unless SetSourceProvider replaces it before the manager is opened.
SourceManager::SourceManager() : provider_(&SaneSources) {}

SourceManager& SourceManager::Instance()
{
    static SourceManager manager;
    return manager;
}

DSMENTRYPROC SourceManager::Load() const { return installed_ ? &DSM_Entry : nullptr; }

void SourceManager::SetSourceProvider(std::function<SourceList()> provider) { provider_ = std::move(provider); }

void SourceManager::Wake() const
{
    if (wake_)
        wake_();
}

TW_UINT16 SourceManager::Fail(TW_UINT16 condition)
{
    // Kept until DAT_STATUS reads it or the manager is opened again.
    condition_ = condition;
    return TWRC_FAILURE;
}

TW_UINT16 SourceManager::Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                               TW_MEMREF data)
{
    if (!origin)
        return Fail(TWCC_BADPROTOCOL);
    // Without a destination the triplet is meant for the manager, which handles the control group
    // only.
    if (!dest) {
        if (dg != DG_CONTROL)
            return Fail(TWCC_BADPROTOCOL);
        return ManagerEntry(dat, msg, data);
    }
    Source* source = OpenSourceFor(dest);
    if (!source)
        return Fail(TWCC_BADDEST);
    return source->Entry(origin, dg, dat, msg, data);
}

TW_UINT16 SourceManager::ManagerEntry(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    // Comes before the check for an open manager, so that a failed or missing opening can still be
    // explained. Reading the code resets it.
    if (dat == DAT_STATUS && msg == MSG_GET) {
        if (!data)
            return Fail(TWCC_BADVALUE);
        auto* status = static_cast<TW_STATUS*>(data);
        status->ConditionCode = condition_;
        status->Reserved = 0;
        condition_ = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    if (dat == DAT_PARENT && msg == MSG_OPENDSM) {
        if (open_)
            return Fail(TWCC_SEQERROR);
        sources_ = provider_();
        openIds_.clear();
        nextListed_ = 0;
        open_ = true;
        condition_ = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    if (!open_)
        return Fail(TWCC_SEQERROR);
    if (dat == DAT_PARENT && msg == MSG_CLOSEDSM) {
        // Clearing the list destroys the sources, so none may still be open.
        if (!openIds_.empty())
            return Fail(TWCC_SEQERROR);
        sources_.clear();
        open_ = false;
        return TWRC_SUCCESS;
    }
    if (dat != DAT_IDENTITY)
        return Fail(TWCC_BADPROTOCOL);
    auto* identity = static_cast<TW_IDENTITY*>(data);
    if (!identity)
        return Fail(TWCC_BADVALUE);
    switch (msg) {
    case MSG_GETFIRST: nextListed_ = 0; return NextIdentity(identity);
    case MSG_GETNEXT: return NextIdentity(identity);
    case MSG_OPENDS: return OpenSource(identity);
    case MSG_CLOSEDS: {
        const TW_UINT32 id = identity->Id;
        auto it = std::find(openIds_.begin(), openIds_.end(), id);
        if (it == openIds_.end())
            return Fail(TWCC_NODS);
        // Only the Id is dropped: the source object, with any queued messages, stays until the
        // manager closes.
        openIds_.erase(it);
        return TWRC_SUCCESS;
    }
    default: return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 SourceManager::NextIdentity(TW_IDENTITY* into)
{
    if (nextListed_ >= sources_.size())
        return TWRC_ENDOFLIST;
    *into = sources_[nextListed_]->Identity();
    // Ids start at 1, so an identity with Id 0 never matches an open source.
    into->Id = TW_UINT32(nextListed_ + 1);
    ++nextListed_;
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::OpenSource(TW_IDENTITY* identity)
{
    // The list size stands for "not found". It also covers the default source of an empty list,
    // where index 0 equals size 0.
    size_t index = sources_.size();
    if (identity->ProductName[0] == '\0') {
        index = 0;  // the default source
    } else {
        for (size_t i = 0; i < sources_.size() && index == sources_.size(); ++i) {
            if (SameName(sources_[i]->Identity().ProductName, identity->ProductName))
                index = i;
        }
    }
    if (index >= sources_.size())
        return Fail(TWCC_NODS);
    const auto id = TW_UINT32(index + 1);
    // Each source can be open only once at a time.
    if (std::find(openIds_.begin(), openIds_.end(), id) != openIds_.end())
        return Fail(TWCC_MAXCONNECTIONS);
    *identity = sources_[index]->Identity();
    // Set after the copy, which overwrites the whole identity.
    identity->Id = id;
    openIds_.push_back(id);
    return TWRC_SUCCESS;
}

Source* SourceManager::OpenSourceFor(const TW_IDENTITY* dest) const
{
    const TW_UINT32 id = dest->Id;
    if (std::find(openIds_.begin(), openIds_.end(), id) == openIds_.end())
        return nullptr;
    // An open Id was made from a valid index, and the list does not change while a source is open,
    // so the subtraction stays in range.
    return sources_[id - 1].get();
}

TW_UINT16 SourceBase::Fail(TW_UINT16 condition)
{
    condition_ = condition;
    return TWRC_FAILURE;
}

TW_UINT16 SourceBase::Status(TW_MEMREF data)
{
    auto* status = static_cast<TW_STATUS*>(data);
    status->ConditionCode = condition_;
    status->Reserved = 0;
    condition_ = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

TW_UINT16 SourceBase::StatusText(TW_MEMREF data, const std::string& text)
{
    auto* status = static_cast<TW_STATUSUTF8*>(data);
    // The size counts the closing zero, so "abc" gives 4 and an empty text still gets 1 byte.
    status->Size = TW_UINT32(text.size() + 1);
    status->UTF8string = MemAlloc(status->Size);
    if (!status->UTF8string)
        return TWRC_FAILURE;
    std::memcpy(HandleLock(status->UTF8string).Data(), text.c_str(), status->Size);
    return TWRC_SUCCESS;
}

void SourceBase::Post(TW_UINT16 message)
{
    // Queued before the wake call, since the application may fetch the message straight away.
    events_.push_back(message);
    SourceManager::Instance().Wake();
}

TW_UINT16 SourceBase::NextEvent(TW_MEMREF data)
{
    auto* event = static_cast<TW_EVENT*>(data);
    // With nothing queued the application gets MSG_NULL and TWRC_NOTDSEVENT, and treats the event
    // as its own. Otherwise the oldest message leaves first, one per call.
    event->TWMessage = MSG_NULL;
    if (events_.empty())
        return TWRC_NOTDSEVENT;
    event->TWMessage = events_.front();
    events_.erase(events_.begin());
    return TWRC_DSEVENT;
}

TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    return SourceManager::Instance().Entry(origin, dest, dg, dat, msg, data);
}

}  // namespace twain
