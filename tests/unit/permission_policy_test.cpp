// The product's answers to permission requests and to reads of their state, for every kind, for
// trusted and other origins, main frames and others, with and without a kept decision.
#include "app/permission_policy.h"

#include <gtest/gtest.h>

namespace {

using corvel::KeptPermissions;
using corvel::PermissionKind;
using corvel::PermissionState;
using nuvel::PermissionChoice;

const nuvel::TrustedOrigins& trusted() {
  static const nuvel::TrustedOrigins origins =
      *nuvel::trusted_origins("https://auth.nuvel.com/", "https://login.provider.example");
  return origins;
}

constexpr const char* kSignIn = "https://auth.nuvel.com";
constexpr const char* kProvider = "https://login.provider.example";
constexpr const char* kOther = "https://elsewhere.example";

struct Case {
  const char* what;
  PermissionKind kind;
  const char* origin;
  bool main_frame;
  std::optional<bool> kept;
  PermissionChoice choice;
  PermissionState state;
};

const Case kCases[] = {
    {"notifications, first time", PermissionKind::Notifications, kSignIn, true, {}, PermissionChoice::AskAndKeep,
     PermissionState::Prompt},
    {"notifications allowed before", PermissionKind::Notifications, kSignIn, true, true, PermissionChoice::Allow,
     PermissionState::Granted},
    // The web engine shows a kept refusal as "default" until asked again.
    {"notifications blocked before", PermissionKind::Notifications, kSignIn, true, false, PermissionChoice::Refuse,
     PermissionState::Prompt},
    {"notifications of a provider", PermissionKind::Notifications, kProvider, true, {}, PermissionChoice::AskAndKeep,
     PermissionState::Prompt},
    {"notifications of another site", PermissionKind::Notifications, kOther, true, {}, PermissionChoice::Refuse,
     PermissionState::Denied},
    {"notifications of another site allowed in the file", PermissionKind::Notifications, kOther, true, true,
     PermissionChoice::Refuse, PermissionState::Denied},
    {"notifications from a frame", PermissionKind::Notifications, kSignIn, false, true, PermissionChoice::Refuse,
     PermissionState::Denied},
    {"location, first time", PermissionKind::Geolocation, kSignIn, true, {}, PermissionChoice::AskAndKeep,
     PermissionState::Prompt},
    {"location blocked before", PermissionKind::Geolocation, kSignIn, true, false, PermissionChoice::Refuse,
     PermissionState::Denied},
    {"clipboard allowed before", PermissionKind::ClipboardRead, kProvider, true, true, PermissionChoice::Allow,
     PermissionState::Granted},
    {"camera", PermissionKind::Camera, kSignIn, true, {}, PermissionChoice::Ask, PermissionState::Prompt},
    {"camera allowed in the file", PermissionKind::Camera, kSignIn, true, true, PermissionChoice::Ask,
     PermissionState::Prompt},
    {"microphone", PermissionKind::Microphone, kSignIn, true, {}, PermissionChoice::Ask, PermissionState::Prompt},
    {"camera and microphone", PermissionKind::CameraAndMicrophone, kProvider, true, {}, PermissionChoice::Ask,
     PermissionState::Prompt},
    {"screen", PermissionKind::ScreenCapture, kSignIn, true, {}, PermissionChoice::Ask, PermissionState::Prompt},
    {"camera of another site", PermissionKind::Camera, kOther, true, {}, PermissionChoice::Refuse,
     PermissionState::Denied},
    {"pointer lock", PermissionKind::PointerLock, kSignIn, true, {}, PermissionChoice::Refuse, PermissionState::Denied},
    {"pointer lock allowed in the file", PermissionKind::PointerLock, kSignIn, true, true, PermissionChoice::Refuse,
     PermissionState::Denied},
    {"media keys", PermissionKind::MediaKeys, kSignIn, true, {}, PermissionChoice::Refuse, PermissionState::Denied},
    {"device info", PermissionKind::DeviceInfo, kSignIn, true, {}, PermissionChoice::Refuse, PermissionState::Denied},
    {"storage access", PermissionKind::StorageAccess, kSignIn, true, {}, PermissionChoice::Refuse,
     PermissionState::Denied},
    {"something else", PermissionKind::Other, kSignIn, true, {}, PermissionChoice::Refuse, PermissionState::Denied},
};

TEST(PermissionPolicy, AnswersAndStatesAgree) {
  for (const Case& c : kCases) {
    KeptPermissions kept;
    if (c.kept) kept.keep(c.kind, c.origin, *c.kept);
    corvel::PermissionRequest request{c.kind, c.origin, c.main_frame};
    EXPECT_EQ(nuvel::choose_permission(trusted(), kept, request), c.choice) << c.what;
    EXPECT_EQ(nuvel::permission_state(trusted(), kept, request), c.state) << c.what;
  }
}

}  // namespace
