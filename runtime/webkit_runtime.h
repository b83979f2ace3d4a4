/*
 * Declares a runtime that runs the event loop and a handle that sends it work, both holding the
 * same RuntimeContext by shared_ptr, so the context lives as long as either of them.
 */
#pragma once
// The GTK/WebKitGTK runtime and its handle.
#include <memory>

#include "runtime/dispatch.h"
#include "runtime/runtime_context.h"

namespace corvel {

class WebkitHandle final : public RuntimeHandle {
 public:
  explicit WebkitHandle(std::shared_ptr<RuntimeContext> context);

  RuntimeResult<DetachedWindow> create_window(PendingWindow pending) override;
  RuntimeResult<void> run_on_main_thread(std::function<void()> task) override;
  RuntimeResult<void> request_exit(int code) override;
  RuntimeResult<std::pair<double, double>> cursor_position() override;
  RuntimeResult<void> set_theme(std::optional<Theme> theme) override;
  bool is_main_thread() const override { return context_->is_main_thread(); }
  std::shared_ptr<DesktopDispatch> desktop() const override { return desktop_; }

  const std::shared_ptr<RuntimeContext>& context() const { return context_; }

 private:
  // Must stay declared before desktop_: the constructor builds DesktopServices from this member,
  // and members are initialised in declaration order.
  std::shared_ptr<RuntimeContext> context_;
  std::shared_ptr<DesktopDispatch> desktop_;
};

class WebkitRuntime final : public Runtime {
 public:
  // The context is copied into context_ before it is moved into the handle; with the members in
  // the other order, context_ would be copied from an emptied pointer.
  explicit WebkitRuntime(std::shared_ptr<RuntimeContext> context)
      : context_(context), handle_(std::make_shared<WebkitHandle>(std::move(context))) {}

  std::shared_ptr<RuntimeHandle> handle() override { return handle_; }
  [[noreturn]] void run(RunCallback callback) override;

 private:
  std::shared_ptr<RuntimeContext> context_;
  std::shared_ptr<WebkitHandle> handle_;
};

}  // namespace corvel
