// Sign-in flows as users meet them in the product: a provider's pop-up opened by window.open,
// links that leave the sign-in application, and links to addresses that must open nothing.
// The product's test build trusts its loopback sign-in port and one provider port; a third
// server stands for the rest of the web.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/app_process.h"
#include "tests/support/desktop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/patience.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;

// A control placed at a fixed spot of the page, so that a click at its centre hits it.
std::string control(const std::string& tag, const std::string& id, int top, const std::string& attributes,
                    const std::string& text) {
  // The box runs from x 20 to 320 and is 60 pixels high, so its centre lies at x 170, y top + 30,
  // which is where click() aims; change both together. The fixed position keeps the box there
  // whatever text or form surrounds it. Attributes go into the tag as written, so a handler whose
  // script holds single-quoted strings must itself be wrapped in double quotes.
  return "<" + tag + " id='" + id + "' " + attributes + " style='position:fixed;left:20px;top:" +
         std::to_string(top) + "px;width:300px;height:60px;display:block;font:20px sans-serif'>" + text + "</" + tag +
         ">";
}

// A file that does not exist yet gives an empty string rather than an error. wait_for_handler()
// counts on this, as it reads the record before the handler has created it.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// GoogleTest builds a fresh fixture for each test, so servers, home and record are not shared
// between tests. Members are initialised in the order they are declared: each reference must
// follow the pointer it binds to, and `opened` must follow `home`. The product started in a test
// body is a local there, so it is destroyed before the servers it talks to.
class SignInFlows : public ::testing::Test {
 protected:
  std::unique_ptr<LoopbackServer> sign_in_held = corvel_test::serve_on_fixed_port(NUVEL_TEST_PORT);
  std::unique_ptr<LoopbackServer> provider_held = corvel_test::serve_on_fixed_port(NUVEL_TEST_PROVIDER_PORT);
  LoopbackServer& sign_in = *sign_in_held;
  LoopbackServer& provider = *provider_held;
  // No fixed port is asked for here, unlike the two servers above; tests build its addresses with
  // url() and origin().
  LoopbackServer elsewhere;
  TempDir home;
  // SetUp() does not create this file. It appears when the recorder first runs, so its absence at
  // the end of a test shows that nothing was handed to the desktop.
  std::filesystem::path opened = home.path() / "opened";

  // The desktop's default handler for web, mail and file addresses records what it is given.
  void SetUp() override {
    // These two directories become XDG_DATA_HOME and XDG_CONFIG_HOME in start(). They must exist
    // before the files below are written, because an ofstream does not create missing directories.
    std::filesystem::create_directories(home.path() / "data/applications");
    std::filesystem::create_directories(home.path() / "config");
    std::filesystem::path recorder = home.path() / "record-url";
    // The script appends one line per address, so a second opening would show as a second line,
    // and comparing the whole record with one address and a newline also catches extra openings.
    // Passing the address as an argument to '%s' keeps percent signs in it from being read as a
    // format. The unnamed stream closes at the end of this statement, so the script is complete
    // before it can be run.
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    // The desktop entry names the script itself as its command, so it needs the execute bit.
    chmod(recorder.c_str(), 0755);
    // The last two are content types, not schemes: a local file or directory opened by its type
    // instead of its address would be recorded as well.
    const char* types[] = {"x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto",
                           "x-scheme-handler/file", "text/plain", "inode/directory"};
    std::ofstream desktop(home.path() / "data/applications/corvel-record-url.desktop");
    // The %u stands for a single address, which reaches the script as $1.
    desktop << "[Desktop Entry]\nType=Application\nName=Record URL\nNoDisplay=true\nExec=" << recorder.string()
            << " %u\nMimeType=";
    std::ofstream defaults(home.path() / "config/mimeapps.list");
    defaults << "[Default Applications]\n";
    // Each type is written twice: in the entry, which declares that the recorder can take it, and
    // in mimeapps.list, which makes the recorder the default for it.
    for (const char* type : types) {
      desktop << type << ";";
      defaults << type << "=corvel-record-url.desktop\n";
    }
    // Ends the MimeType line. Both streams are flushed and closed when SetUp() returns, before a
    // test body can start the product.
    desktop << "\n";
  }

  // Call this after the pages are registered, since the product asks for the sign-in page as soon
  // as it is up. The two XDG directories lead handler lookups to the recorder, and
  // G_MESSAGES_DEBUG asks GLib to print the debug messages of that log domain.
  std::unique_ptr<AppProcess> start() {
    return std::make_unique<AppProcess>(
        NUVEL_LOOPBACK_BINARY, std::map<std::string, std::string>{{"XDG_DATA_HOME", (home.path() / "data").string()},
                                                                  {"XDG_CONFIG_HOME", (home.path() / "config").string()},
                                                                  {"G_MESSAGES_DEBUG", "corvel::manager"}});
  }

  // Clicks the middle of a control placed by `control` in the window.
  static void click(const x11::WindowInfo& window, int top) {
    // The coordinates are relative to the window, so a control at top 100 is clicked at 170, 130.
    // This holds as long as the page begins at the window's top left corner and is drawn unscaled.
    // The short sleep lets the pointer arrive before the button goes down.
    x11::xdotool("mousemove --window " + std::to_string(window.id) + " 170 " + std::to_string(top + 30) +
                 " sleep 0.1 click 1");
  }

  // Clicks the control of this role and text, placed at `top` by `control`, in the window titled
  // `title`: with the pointer on X11; on Wayland, where a window's place on screen is the
  // compositor's alone, through the accessibility tree, as a screen reader's user does.
  static void press(AppProcess& app, const std::string& title, const std::string& role, const std::string& text,
                    int top) {
    if (corvel_test::wayland_lane()) {
      // The control is found by window title, role and text, and `top` plays no part. Tests that
      // tell controls apart by their place therefore skip the Wayland lane.
      auto pressed = corvel_test::atspi(app.pid(), {"press-in", title, role, text});
      ASSERT_EQ(pressed.status, 0) << pressed.output;
      return;
    }
    // Waiting for the title lets a caller press a control in a pop-up that is still being opened.
    click(x11::wait_for_window(title), top);
  }

  // What the default handler was given, once it has been given something.
  std::string wait_for_handler() {
    // Polls the record until it holds some text and returns all of it. Nothing clears the file, so
    // a second call in the same test would return at once with the earlier address.
    return corvel_test::eventually(
        "the default handler's record in " + opened.string(), [&] { return read_file(opened); },
        [](const std::string& text) { return !text.empty(); });
  }

  // Closes the main window alone; pop-ups still open have to go with it, or the product would not
  // end. Callers expect 0 from the wait.
  int close_and_wait(AppProcess& app) {
    corvel_test::close_window(app.pid(), "Nuvel Auth");
    return app.wait();
  }
};

// The sign-in page: the document's own id tells a reload or a navigation from the same page.
std::string sign_in_page(const std::string& body) {
  // `doc` is drawn once per loaded document, so if "where" reports the same value as "loaded", the
  // page was neither reloaded nor left and loaded again. The two nested animation frames hold back
  // "loaded" until a frame has had its turn after the load event, so that a test does not click
  // before the controls are drawn. The "where" button takes the strip from 500 to 560, which other
  // controls must leave free.
  return corvel_test::test_page(R"(
    const doc = String(Math.random());
    addEventListener('message', (e) => report({kind: 'message', data: e.data, origin: e.origin,
                                               cookie: document.cookie}));
    addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(
        () => report({kind: 'loaded', doc}))));
  )", body + control("button", "where", 500, "onclick=\"report({kind: 'where', href: location.href, doc})\"",
                     "Where am I"));
}

// The sign-in page and the provider differ in port, so they are different origins, yet cookies are
// not kept apart by port. The cookie set in the pop-up must therefore be readable by the opener,
// which shows that both windows share one cookie store, while the message still carries the
// provider's origin.
TEST_F(SignInFlows, AProviderPopUpSignsInThroughItsOpenerAndClosesItself) {
  sign_in.page("/", sign_in_page(control("button", "open", 20,
                                         "onclick=\"window.open('" + provider.url("/consent") +
                                             "', 'signin', 'width=420,height=560')\"",
                                         "Sign in with Provider")));
  // In finish() the order matters: the cookie is set before the message because the opener reads
  // document.cookie on receiving it, and the window closes last because the script needs it to
  // reach its opener.
  provider.page("/consent", corvel_test::test_page(R"(
    function finish() {
      document.cookie = 'provider_session=granted; path=/';
      window.opener.postMessage({signedIn: true}, '*');
      window.close();
    }
    addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(
        () => report({kind: 'consent', opener: !!window.opener}))));
  )", "<h2 style='font-family:sans-serif;margin:100px 20px 0'>Provider consent</h2>" +
         control("button", "allow", 20, "onclick='finish()'", "Allow"), "Provider sign-in"));
  auto app = start();
  sign_in.wait_for("loaded");
  press(*app, "Nuvel Auth", "push button", "Sign in with Provider", 20);

  nlohmann::json consent = provider.wait_for("consent");
  EXPECT_EQ(consent["opener"], true);
  // Size and the link to the parent window are read from the X server, so the Wayland lane leaves
  // them out. The expected 420 by 560 are the figures in the window.open call, and the pop-up must
  // be marked as belonging to the main window.
  if (!corvel_test::wayland_lane()) {
    x11::WindowInfo popup = x11::wait_for_window("Provider sign-in");
    EXPECT_EQ(popup.width, 420);
    EXPECT_EQ(popup.height, 560);
    EXPECT_EQ(popup.transient_for, x11::wait_for_window("Nuvel Auth").id);
  }
  x11::screenshot(corvel_test::wayland_lane() ? "/tmp/sign-in-popup-wayland.png" : "/tmp/sign-in-popup.png");

  press(*app, "Provider sign-in", "push button", "Allow", 20);
  nlohmann::json message = sign_in.wait_for("message");
  EXPECT_EQ(message["data"]["signedIn"], true);
  EXPECT_EQ(message["origin"], provider.origin());
  EXPECT_NE(message["cookie"].get<std::string>().find("provider_session=granted"), std::string::npos)
      << message.dump();
  // Waits while the main window is still open, so the event comes from the pop-up's own
  // window.close() and not from the shutdown that follows.
  EXPECT_TRUE(app->wait_for_out("window event corvel://destroyed of `main-popup-1`")) << app->out();
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
  EXPECT_NE(app->out().find("window event corvel://destroyed of `main-popup-1`"), std::string::npos) << app->out();
}

// Here the pop-up leaves the provider for the sign-in origin before it reports. It must keep its
// opener across both origins, and the message then comes from sign_in itself, not from the
// provider.
TEST_F(SignInFlows, AProviderThatSendsItsPopUpBackToTheSignInPageCompletesTheSignIn) {
  sign_in.page("/", sign_in_page(control("button", "open", 20,
                                         "onclick=\"window.open('" + provider.url("/authorize") +
                                             "', 'signin', 'width=420,height=560')\"",
                                         "Sign in with Provider")));
  provider.page("/authorize",
                corvel_test::test_page("", control("button", "allow", 20,
                                                   "onclick=\"location.replace('" + sign_in.url("/callback?code=c0de") +
                                                       "')\"",
                                                   "Allow"),
                                       "Provider authorize"));
  // The script runs while the page is being parsed, with nothing to click. It takes "c0de" from
  // the query and addresses the message to its own origin, so it is delivered only if the opener
  // is still on the sign-in origin.
  sign_in.page("/callback", corvel_test::test_page(R"(
    document.cookie = 'session=signed-in; path=/';
    window.opener.postMessage({code: new URLSearchParams(location.search).get('code')}, location.origin);
    window.close();
  )", "", "Signing in"));
  auto app = start();
  sign_in.wait_for("loaded");
  press(*app, "Nuvel Auth", "push button", "Sign in with Provider", 20);
  press(*app, "Provider authorize", "push button", "Allow", 20);
  nlohmann::json message = sign_in.wait_for("message");
  EXPECT_EQ(message["data"]["code"], "c0de");
  EXPECT_EQ(message["origin"], sign_in.origin());
  EXPECT_NE(message["cookie"].get<std::string>().find("session=signed-in"), std::string::npos) << message.dump();
  EXPECT_TRUE(app->wait_for_out("window event corvel://destroyed of `main-popup-1`")) << app->out();
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

// Width and height fall back separately: with no features the pop-up is 480 by 640, and with
// 'width=360' alone it is 360 by 640. The page titles differ because the first pop-up is still
// open when the second is looked up.
TEST_F(SignInFlows, APopUpTakesTheDefaultSizeForWhatItsWindowFeaturesLeaveOut) {
  CORVEL_SKIP_ON_WAYLAND("reads the sizes the X server has for the pop-ups");
  sign_in.page("/", sign_in_page(
                        control("button", "open", 20, "onclick=\"window.open('" + provider.url("/plain") + "')\"",
                                "Open") +
                        control("button", "narrow", 100,
                                "onclick=\"window.open('" + provider.url("/narrow") + "', 'narrow', 'width=360')\"",
                                "Open narrow")));
  provider.page("/plain", corvel_test::test_page("", "<p>plain</p>", "Provider page"));
  provider.page("/narrow", corvel_test::test_page("", "<p>narrow</p>", "Provider narrow page"));
  auto app = start();
  sign_in.wait_for("loaded");
  x11::WindowInfo main = x11::wait_for_window("Nuvel Auth");
  click(main, 20);
  x11::WindowInfo plain = x11::wait_for_window("Provider page");
  EXPECT_EQ(plain.width, 480);
  EXPECT_EQ(plain.height, 640);
  click(main, 100);
  x11::WindowInfo narrow = x11::wait_for_window("Provider narrow page");
  EXPECT_EQ(narrow.width, 360);
  EXPECT_EQ(narrow.height, 640);
  // Closing the main window takes its pop-ups with it, and the product ends.
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

// As some sign-in libraries do: an empty pop-up first, sent to the provider afterwards.
TEST_F(SignInFlows, AnEmptyPopUpSentToTheProviderAfterwardsStaysInTheProduct) {
  CORVEL_SKIP_ON_WAYLAND("reads the size the X server has for the pop-up");
  // The size is given while the pop-up is still blank, and its address is set by a later statement
  // in the opener. The 400 by 500 must survive that navigation, and the provider must still find
  // window.opener.
  sign_in.page("/", sign_in_page(control(
                        "button", "open", 20,
                        "onclick=\"const w = window.open('', 'signin', 'width=400,height=500'); w.location = '" +
                            provider.url("/consent") + "'\"",
                        "Sign in")));
  // Unlike the consent page of the first test, this one does not close itself, so the window is
  // still there to be measured.
  provider.page("/consent", corvel_test::test_page(
                                "window.opener.postMessage({signedIn: true}, '*'); report({kind: 'consent'});",
                                "<p>consent</p>", "Provider sign-in"));
  auto app = start();
  sign_in.wait_for("loaded");
  click(x11::wait_for_window("Nuvel Auth"), 20);
  provider.wait_for("consent");
  EXPECT_EQ(sign_in.wait_for("message")["data"]["signedIn"], true);
  x11::WindowInfo popup = x11::wait_for_window("Provider sign-in");
  EXPECT_EQ(popup.width, 400);
  EXPECT_EQ(popup.height, 500);
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

TEST_F(SignInFlows, ALinkThatLeavesOpensInTheDefaultHandlerAndTheWindowStays) {
  const std::string terms = elsewhere.url("/terms?lang=en");
  elsewhere.page("/terms", corvel_test::test_page("report({kind: 'terms'});"));
  sign_in.page("/", sign_in_page(control("a", "terms", 20, "target='_blank' href='" + terms + "'", "Terms")));
  auto app = start();
  // Kept to compare with the "where" report after the click: same address and same `doc` mean the
  // window did not move, even to reload the same page.
  std::string doc = sign_in.wait_for("loaded")["doc"];
  press(*app, "Nuvel Auth", "link", "Terms", 20);
  // The whole address must arrive, query included, and only once.
  EXPECT_EQ(wait_for_handler(), terms + "\n");
  press(*app, "Nuvel Auth", "push button", "Where am I", 500);
  nlohmann::json where = sign_in.wait_for("where");
  EXPECT_EQ(where["href"], sign_in.url("/"));
  EXPECT_EQ(where["doc"], doc);
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

// The file links cover both ways of leaving a page, in the same window and in a new one, and each
// must leave its own line in the log. The two nuvel-test links are of a scheme the recorder is not
// registered for; for them the test checks that the page stays.
TEST_F(SignInFlows, LinksToLocalFilesOpenNothingAndAreLogged) {
  CORVEL_SKIP_ON_WAYLAND("clicks links of one text apart by their place in the window");
  const std::string mail = "mailto:help@nuvel.example";
  sign_in.page("/", sign_in_page(control("a", "file", 20, "href='file:///etc/hostname'", "A local file") +
                                 control("a", "file-new", 100, "target='_blank' href='file:///etc/passwd'",
                                         "A local file, new window") +
                                 control("a", "custom", 260, "href='nuvel-test://x'", "custom") +
                                 control("a", "custom-new", 340, "target='_blank' href='nuvel-test://y'", "custom") +
                                 control("a", "mail", 180, "href='" + mail + "'", "Write to us")));
  auto app = start();
  std::string doc = sign_in.wait_for("loaded")["doc"];
  x11::WindowInfo main = x11::wait_for_window("Nuvel Auth");
  click(main, 20);
  click(main, 100);
  click(main, 260);
  click(main, 340);
  // A later link the desktop does get: the handler then holds it alone.
  click(main, 180);
  EXPECT_EQ(wait_for_handler(), mail + "\n");
  click(main, 500);
  // One check after all the clicks is enough: had any of them replaced the page, `doc` would be
  // different or the button would be gone.
  EXPECT_EQ(sign_in.wait_for("where")["doc"], doc);
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
  EXPECT_NE(app->err().find("refused to open `file:///etc/hostname`: a web page opens no local file"), std::string::npos) << app->err();
  EXPECT_NE(app->err().find("refused to open `file:///etc/passwd`: a web page opens no local file"), std::string::npos) << app->err();
}


// A form is never handed to the browser: to an untrusted origin it is refused and the window says
// so; to a trusted one it is sent, with what the user typed.
TEST_F(SignInFlows, AFormToAnUntrustedOriginIsRefusedWithANoticeAndATrustedOneIsSent) {
  CORVEL_SKIP_ON_WAYLAND("clicks two buttons of one page apart by their place in the window");
  // A form with no enctype is sent URL-encoded, so this one field becomes the body "user=ada"
  // expected below.
  const std::string form_fields = "<input type='hidden' name='user' value='ada'>";
  sign_in.page("/", sign_in_page(
                        "<form method='post' action='" + elsewhere.url("/collect") + "'>" + form_fields +
                        control("button", "elsewhere", 20, "type='submit'", "Send elsewhere") + "</form>" +
                        "<form method='post' action='" + provider.url("/login") + "'>" + form_fields +
                        control("button", "provider", 100, "type='submit'", "Send to provider") + "</form>"));
  // The server itself reports "posted", with path and body, when a form arrives; the page's own
  // report comes after that, once the answer has loaded.
  elsewhere.form_target("/collect", corvel_test::test_page("report({kind: 'collected'});"));
  provider.form_target("/login", corvel_test::test_page("report({kind: 'provider-page'});", "", "Provider login"));
  auto app = start();
  std::string doc = sign_in.wait_for("loaded")["doc"];
  x11::WindowInfo main = x11::wait_for_window("Nuvel Auth");
  click(main, 20);
  // The notice is looked up once, without polling, so the refusal must have happened first. The
  // log names the full address, while the notice names only the origin.
  ASSERT_TRUE(app->wait_for_err("refused to send a form to `" + elsewhere.url("/collect") + "`")) << app->err();
  const std::string notice = "The form was not sent: " + elsewhere.origin() +
                             " is not one of the sites this application trusts.";
  auto shown = corvel_test::atspi(app->pid(), {"find", "label", notice});
  EXPECT_EQ(shown.status, 0) << shown.output;
  x11::screenshot("/tmp/sign-in-form-refused.png");
  // An unchanged `doc` shows that the refusal left the page in place. The trusted form is then
  // sent from this same page, so a refusal must not block later forms.
  click(main, 500);
  EXPECT_EQ(sign_in.wait_for("where")["doc"], doc);

  click(main, 100);
  nlohmann::json posted = provider.wait_for("posted");
  EXPECT_EQ(posted["path"], "/login");
  EXPECT_EQ(posted["body"], "user=ada");
  provider.wait_for("provider-page");
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
  // Counted after the product has ended, so a late request would be included. The count covers
  // every request to that server, not just forms.
  EXPECT_EQ(elsewhere.requests(), 0u) << "the refused form reached its server";
  EXPECT_FALSE(std::filesystem::exists(opened)) << read_file(opened);
}

// A provider that is not in the build's list: the sign-in page sends the window there by script,
// at once or after a wait, and the provider's own login form stays inside with its data.
TEST_F(SignInFlows, AScriptNavigationStaysInsideWhateverThePageAwaitedAndItsFormsKeepTheirData) {
  CORVEL_SKIP_ON_WAYLAND("clicks buttons of one page apart by their place in the window");
  const std::string login = elsewhere.url("/login");
  sign_in.page("/", sign_in_page(
                        control("button", "now", 20, "onclick=\"location.href = '" + login + "?via=now'\"", "Now") +
                        control("button", "later", 100,
                                "onclick=\"new Promise((r) => setTimeout(r, 2500)).then(() => "
                                "location.href = '" + login + "?via=later')\"",
                                "Later")));
  // The same page answers the first visit and the posted form, and the `search` it reports tells
  // them apart: "?via=now", "?via=later", and an empty string after the post, whose action has no
  // query.
  elsewhere.form_target("/login", corvel_test::test_page(
      "addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() => "
      "report({kind: 'login', search: location.search}))));",
      "<form method='post' action='/login'><input name='user' value='grace'>" +
          control("button", "submit", 20, "type='submit'", "Sign in") + "</form>" +
          control("button", "back", 100, "onclick=\"location.href = '" + sign_in.url("/") + "'\"", "Back"),
      "Unlisted provider"));
  auto app = start();
  sign_in.wait_for("loaded");
  x11::WindowInfo main = x11::wait_for_window("Nuvel Auth");
  click(main, 20);
  EXPECT_EQ(elsewhere.wait_for("login")["search"], "?via=now");
  // The same spots mean different controls on the two pages: 100 is Back on the provider's page
  // and Later on the sign-in page, 20 is Now on one and Sign in on the other. Each wait between
  // clicks is therefore needed, or a click would land on the wrong page.
  click(main, 100);
  sign_in.wait_for("loaded");
  click(main, 100);
  EXPECT_EQ(elsewhere.wait_for("login")["search"], "?via=later");
  click(main, 20);
  EXPECT_EQ(elsewhere.wait_for("posted")["body"], "user=grace");
  EXPECT_EQ(elsewhere.wait_for("login")["search"], "");
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
  EXPECT_FALSE(std::filesystem::exists(opened)) << read_file(opened);
}

// In a provider's pop-up, as in the main window, a link the user clicks to another site opens the
// browser; the provider's own redirects stay in the pop-up wherever they lead.
TEST_F(SignInFlows, APopUpSendsItsTermsLinkToTheBrowserAndKeepsItsProvidersRedirects) {
  CORVEL_SKIP_ON_WAYLAND("clicks controls of the pop-up by their place in its window");
  const std::string terms = elsewhere.url("/terms");
  sign_in.page("/", sign_in_page(control("button", "open", 20,
                                         "onclick=\"window.open('" + provider.url("/consent") +
                                             "', 'signin', 'width=420,height=560')\"",
                                         "Sign in with Provider")));
  provider.page("/consent", corvel_test::test_page(
      "const doc = String(Math.random());"
      "addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() => "
      "report({kind: 'consent', doc}))));",
      control("a", "terms", 20, "href='" + terms + "'", "Terms of Service") +
          control("button", "where", 100, "onclick=\"report({kind: 'popup-where', doc})\"", "Where") +
          control("button", "continue", 180, "onclick=\"location.href = '/continue'\"", "Continue"),
      "Provider consent"));
  // The Continue button goes to the provider's own /continue, and the server's answer then sends
  // the pop-up on to another origin.
  provider.redirect("/continue", elsewhere.url("/landing"));
  elsewhere.page("/landing", corvel_test::test_page("report({kind: 'landing', opener: !!window.opener});", "",
                                                    "Provider landing"));
  elsewhere.page("/terms", corvel_test::test_page("report({kind: 'terms-inside'});"));
  auto app = start();
  sign_in.wait_for("loaded");
  click(x11::wait_for_window("Nuvel Auth"), 20);
  std::string doc = provider.wait_for("consent")["doc"];
  x11::WindowInfo popup = x11::wait_for_window("Provider consent");
  click(popup, 20);
  EXPECT_EQ(wait_for_handler(), terms + "\n");
  click(popup, 100);
  // The pop-up still shows the same consent document after the terms link, so Continue is there to
  // be clicked.
  EXPECT_EQ(provider.wait_for("popup-where")["doc"], doc);
  click(popup, 180);
  EXPECT_EQ(elsewhere.wait_for("landing")["opener"], true);
  x11::wait_for_window("Provider landing");
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
  // Read again after the exit: still the one line, so the redirect was not handed to the browser
  // as well.
  EXPECT_EQ(read_file(opened), terms + "\n");
  // With a timeout of zero this does not wait but looks for a report that has already arrived, and
  // gives an empty optional when there is none.
  EXPECT_FALSE(elsewhere.wait_for("terms-inside", std::chrono::milliseconds(0)).has_value()) << "the terms loaded inside";
}

}  // namespace
