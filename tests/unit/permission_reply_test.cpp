// A permission request is answered exactly once: by the policy, by the user it asked, or, when
// nobody answers, with a refusal as the reply goes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/pending.h"

namespace {

using corvel::PermissionReply;

struct Record {
  std::vector<bool> answers;
  std::function<void(bool)> question;  // the question put to the user, waiting for an answer
};

class RecordingTarget : public PermissionReply::Target {
 public:
  explicit RecordingTarget(Record& record) : record_(record) {}
  void answer(bool allowed) override { record_.answers.push_back(allowed); }
  void ask(std::function<void(bool)> then) override {
    record_.question = [this_record = &record_, then = std::move(then)](bool allowed) {
      this_record->answers.push_back(allowed);
      if (then) then(allowed);
    };
  }

 private:
  Record& record_;
};

PermissionReply reply_for(Record& record) { return PermissionReply(std::make_unique<RecordingTarget>(record)); }

TEST(PermissionReply, AnswersOnceAndRefusesWhenDroppedUnanswered) {
  Record allowed, twice, dropped, replaced;
  {
    PermissionReply reply = reply_for(allowed);
    reply.allow();
    reply.deny();  // too late: answered already
  }
  EXPECT_EQ(allowed.answers, std::vector<bool>{true});
  { PermissionReply moved = reply_for(twice); PermissionReply into = std::move(moved); into.deny(); }
  EXPECT_EQ(twice.answers, std::vector<bool>{false});
  { PermissionReply reply = reply_for(dropped); }
  EXPECT_EQ(dropped.answers, std::vector<bool>{false});
  {
    PermissionReply reply = reply_for(replaced);
    Record other;
    reply = reply_for(other);  // the one it held is refused as it goes
    EXPECT_EQ(replaced.answers, std::vector<bool>{false});
    reply.allow();
    EXPECT_EQ(other.answers, std::vector<bool>{true});
  }
}

TEST(PermissionReply, AskingLeavesTheAnswerToTheUserAndThenTellsThePolicy) {
  Record record;
  std::vector<bool> heard;
  {
    PermissionReply reply = reply_for(record);
    reply.ask([&](bool allowed) { heard.push_back(allowed); });
    reply.deny();  // the question is out: nothing more from the policy
  }
  EXPECT_TRUE(record.answers.empty()) << "no answer before the user's";
  ASSERT_TRUE(record.question);
  record.question(true);
  EXPECT_EQ(record.answers, std::vector<bool>{true});
  EXPECT_EQ(heard, std::vector<bool>{true});
}

}  // namespace
