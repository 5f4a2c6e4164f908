/*
 * Gives FeedError codes their boost::system category, named "feed", whose message function turns
 * each code into short words for the status line. feed_error_category hands out one shared
 * instance, so every code made by make_error_code carries the same category.
 */
#include "feed/connect/feed_error.hpp"

#include <string>

#include "feed/connect/frame_limiter.hpp"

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
            case FeedError::frame_too_big: return "frame larger than " + FrameLimiter::max_frame_words();
            case FeedError::message_too_big: return "message larger than " + FrameLimiter::max_message_words();
        }
        // A value outside the enumeration, such as any other int cast in, gets these generic
        // words.
        return "feed error";
    }
};

}  // namespace

const boost::system::error_category& feed_error_category() {
    static const FeedErrorCategory category;
    return category;
}

}  // namespace tv::feed
