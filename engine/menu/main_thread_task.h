#pragma once
// Runs work on the main thread and waits for its answer: at once when called there, posted and
// awaited from any other thread.
#include <functional>
#include <memory>

#include "engine/app_handle.h"
#include "engine/error.h"
#include "runtime/channel.h"

namespace corvel {

template <class T>
EngineResult<T> run_on_main_thread_and_wait(const AppHandle& app, std::function<EngineResult<T>()> task) {
  if (app.runtime()->is_main_thread()) return task();
  auto [sender, receiver] = OneShot<EngineResult<T>>::make();
  auto reply = std::make_shared<typename OneShot<EngineResult<T>>::Sender>(std::move(sender));
  auto posted = app.runtime()->run_on_main_thread([reply, task = std::move(task)] { reply->send(task()); });
  if (!posted) return fail(Error(std::move(posted).error()));
  auto answer = receiver.recv();
  if (!answer) return fail(Error(Error::Kind::FailedToReceiveMessage));
  return std::move(*answer);
}

}  // namespace corvel
