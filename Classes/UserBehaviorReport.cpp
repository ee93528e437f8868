/*
 * Forwards each analytics event to the HostBridge function made for its number of key, value
 * pairs. FirebaseLogCommon() reads both ids and the time at the moment of the call, then goes
 * through FirebaseLogS().
 */
#include "Classes/UserBehaviorReport.h"

#include "Classes/HostBridge.h"
#include "Classes/UserBehaviorActive.h"

// Created on the first call and never deleted, so the pointer stays valid until the process exits.
UserBehaviorReport* UserBehaviorReport::getInstance() {
    static UserBehaviorReport* const instance = new UserBehaviorReport();
    return instance;
}

void UserBehaviorReport::FirebaseLogS(S event) {
    FirebaseLoggerStringEvent0(event);
}

void UserBehaviorReport::FirebaseLogS(S event, S k1, S v1) {
    FirebaseLoggerStringEvent1(event, k1, v1);
}

void UserBehaviorReport::FirebaseLogS(S event, S k1, S v1, S k2, S v2, S k3, S v3) {
    FirebaseLoggerStringEvent3(event, k1, v1, k2, v2, k3, v3);
}

void UserBehaviorReport::FirebaseLogS(S event, S k1, S v1, S k2, S v2, S k3, S v3, S k4, S v4) {
    FirebaseLoggerStringEvent4(event, k1, v1, k2, v2, k3, v3, k4, v4);
}

void UserBehaviorReport::FirebaseLogS(S event, S k1, S v1, S k2, S v2, S k3, S v3, S k4, S v4, S k5, S v5,
                                      S k6, S v6, S k7, S v7) {
    FirebaseLoggerStringEvent7(event, k1, v1, k2, v2, k3, v3, k4, v4, k5, v5, k6, v6, k7, v7);
}

void UserBehaviorReport::FirebaseLogCommon(S event) {
    const UserBehaviorActive* ids = UserBehaviorActive::instance();
    // An id that was never set goes out as "unknow", its initial value; the event is not held
    // back.
    FirebaseLogS(event, "google_id", ids->getGoogleId(), "fb_instance_id", ids->getInstanceId(),
                 "report_time", UserBehaviorActive::getNowTime());
}

void UserBehaviorReport::FirebaseLogCommon(S event, S k1, S v1) {
    const UserBehaviorActive* ids = UserBehaviorActive::instance();
    // Three common pairs and the caller's one make four, hence the four-pair overload.
    FirebaseLogS(event, "google_id", ids->getGoogleId(), "fb_instance_id", ids->getInstanceId(),
                 "report_time", UserBehaviorActive::getNowTime(), k1, v1);
}
