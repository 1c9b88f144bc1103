#pragma once
// The skin-change broadcast: the skin frame publishes a background choice through one
// process-wide observer; receivers (the main window's) apply it. Receivers are kept in
// registration order under increasing keys.
#include <cstdint>
#include <map>
#include <string>

namespace dravik {

struct SkinChangedParam {
    bool colorFlag = false;  // true: the background is a colour; false: an image
    uint32_t bkColor = 0;    // ARGB, used with the colour flag
    std::string bkImage;     // image string, used without it
};

template <typename ReturnT, typename ParamT>
class ReceiverImplBase;

template <typename ReturnT, typename ParamT>
class ObserverImplBase {
  public:
    virtual ~ObserverImplBase() = default;
    virtual void AttachReceiver(ReceiverImplBase<ReturnT, ParamT>* receiver) = 0;
    virtual void DetachReceiver(ReceiverImplBase<ReturnT, ParamT>* receiver) = 0;
    virtual void Publish(ParamT param) = 0;
    virtual void PublishWithReply(ParamT param) = 0;
};

template <typename ReturnT, typename ParamT>
class ReceiverImplBase {
  public:
    virtual ~ReceiverImplBase() = default;
    virtual int AttachObserver(ObserverImplBase<ReturnT, ParamT>* observer) = 0;
    virtual void DetachObservers() = 0;
    virtual ReturnT OnPublish(ParamT param) = 0;
    virtual ReturnT OnPublishWithReply(ParamT param, ObserverImplBase<ReturnT, ParamT>* from) = 0;
};

template <typename ReturnT, typename ParamT>
class ObserverImpl : public ObserverImplBase<ReturnT, ParamT> {
  public:
    void AttachReceiver(ReceiverImplBase<ReturnT, ParamT>* receiver) override {
        if (!receiver)
            return;
        receivers_[next_] = receiver;
        receiver->AttachObserver(this);
        ++next_;
    }
    void DetachReceiver(ReceiverImplBase<ReturnT, ParamT>* receiver) override {
        if (!receiver)
            return;
        for (auto it = receivers_.begin(); it != receivers_.end(); ++it)
            if (it->second == receiver) {
                receivers_.erase(it);
                return;
            }
    }
    void Publish(ParamT param) override {
        for (auto& [key, r] : receivers_)
            r->OnPublish(param);
    }
    void PublishWithReply(ParamT param) override {
        for (auto& [key, r] : receivers_)
            r->OnPublishWithReply(param, this);
    }
    size_t ReceiverCount() const { return receivers_.size(); }

  private:
    std::map<int32_t, ReceiverImplBase<ReturnT, ParamT>*> receivers_;
    int32_t next_ = 0;
};

template <typename ReturnT, typename ParamT>
class ReceiverImpl : public ReceiverImplBase<ReturnT, ParamT> {
  public:
    // A receiver leaves every observer it joined when it goes.
    ~ReceiverImpl() override { DetachObservers(); }
    int AttachObserver(ObserverImplBase<ReturnT, ParamT>* observer) override {
        observers_[next_++] = observer;
        return next_;
    }
    void DetachObservers() override {
        auto observers = std::move(observers_);
        observers_.clear();
        for (auto& [key, o] : observers)
            o->DetachReceiver(this);
    }
    ReturnT OnPublish(ParamT) override { return ReturnT(); }
    ReturnT OnPublishWithReply(ParamT, ObserverImplBase<ReturnT, ParamT>*) override {
        return ReturnT();
    }

  private:
    std::map<int32_t, ObserverImplBase<ReturnT, ParamT>*> observers_;
    int32_t next_ = 0;
};

using SkinObserver = ObserverImpl<int, SkinChangedParam>;
using SkinReceiver = ReceiverImpl<int, SkinChangedParam>;

// The one process-wide skin observer, created on first use.
SkinObserver& TheSkinObserver();

}  // namespace dravik
