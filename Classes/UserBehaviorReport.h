#pragma once
#include <string>

#include "engine/core/Ref.h"

// Sends analytics events through the host: the event name, then its key, value pairs in order.
class UserBehaviorReport : public eng::Ref {
  public:
    static UserBehaviorReport* getInstance();

    using S = const std::string&;
    void FirebaseLogS(S event);
    void FirebaseLogS(S event, S k1, S v1);
    void FirebaseLogS(S event, S k1, S v1, S k2, S v2, S k3, S v3);
    void FirebaseLogS(S event, S k1, S v1, S k2, S v2, S k3, S v3, S k4, S v4);
    void FirebaseLogS(S event, S k1, S v1, S k2, S v2, S k3, S v3, S k4, S v4, S k5, S v5, S k6, S v6, S k7,
                      S v7);

    // Events that carry the common parameters: "google_id", "fb_instance_id" and "report_time" come
    // first, then the pairs given.
    void FirebaseLogCommon(S event);
    void FirebaseLogCommon(S event, S k1, S v1);

  private:
    UserBehaviorReport() = default;
};
