#include "feed/connect/feed_error.hpp"

#include <string>

namespace tv::feed {

namespace {

class FeedErrorCategory final : public boost::system::error_category {
public:
    const char* name() const noexcept override { return "feed"; }

    std::string message(int value) const override {
        switch (static_cast<FeedError>(value)) {
            case FeedError::bad_url: return "unusable URL";
            case FeedError::unsupported_scheme: return "scheme is neither ws nor wss";
            case FeedError::no_address: return "no address for the host";
            case FeedError::frame_too_big: return "frame larger than 16 MiB";
            case FeedError::message_too_big: return "message larger than 64 MiB";
        }
        return "feed error";
    }
};

}  // namespace

const boost::system::error_category& feed_error_category() {
    static const FeedErrorCategory category;
    return category;
}

}  // namespace tv::feed
