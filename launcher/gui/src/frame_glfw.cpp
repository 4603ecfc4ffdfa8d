// The frame's window: GLFW with an OpenGL 3 context, ImGui's backends, points scaled by the
// monitor's content scale, and an event loop that sleeps while nothing happens.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "kzm4/gui/frame.h"

namespace kzm4::gui {

namespace {

// Frames drawn after each event: ImGui needs two or three for hovers and popups to settle.
constexpr int SETTLE_FRAMES = 3;
// While a text field is active its cursor blinks; nothing else needs a timed wake-up.
constexpr double BLINK_WAIT_SECONDS = 0.5;

std::string& glfw_error() {
  static std::string text;
  return text;
}

struct Window {
  GLFWwindow* handle = nullptr;
  Frame* frame = nullptr;
  int frames_left = SETTLE_FRAMES;
  // Points are the window system's pixels divided by the content scale.
  WindowScale scale;
};

Window& window_of(GLFWwindow* handle) {
  return *static_cast<Window*>(glfwGetWindowUserPointer(handle));
}

// Every callback wakes the loop; input is dropped while the frame says so.
bool accept(GLFWwindow* handle) {
  Window& w = window_of(handle);
  w.frames_left = SETTLE_FRAMES;
  return !w.frame->dropping_input();
}

void on_key(GLFWwindow* handle, int key, int scancode, int action, int mods) {
  if (!accept(handle)) return;
  ImGui_ImplGlfw_KeyCallback(handle, key, scancode, action, mods);
  if (auto event = key_event_for(key, action != GLFW_RELEASE, action == GLFW_REPEAT)) {
    window_of(handle).frame->add_key_event(std::move(*event));
  }
}

void on_char(GLFWwindow* handle, unsigned int c) {
  if (accept(handle)) ImGui_ImplGlfw_CharCallback(handle, c);
}

void on_mouse_button(GLFWwindow* handle, int button, int action, int mods) {
  if (accept(handle)) ImGui_ImplGlfw_MouseButtonCallback(handle, button, action, mods);
}

void on_scroll(GLFWwindow* handle, double x, double y) {
  if (accept(handle)) ImGui_ImplGlfw_ScrollCallback(handle, x, y);
}

void on_focus(GLFWwindow* handle, int focused) {
  accept(handle);
  ImGui_ImplGlfw_WindowFocusCallback(handle, focused);
}

void on_cursor_enter(GLFWwindow* handle, int entered) {
  accept(handle);
  ImGui_ImplGlfw_CursorEnterCallback(handle, entered);
}

void on_wake(GLFWwindow* handle) { window_of(handle).frames_left = SETTLE_FRAMES; }

// The monitor that holds the largest part of the window, in points.
std::optional<Size> monitor_of(GLFWwindow* handle) {
  int wx = 0, wy = 0, ww = 0, wh = 0;
  glfwGetWindowPos(handle, &wx, &wy);
  glfwGetWindowSize(handle, &ww, &wh);
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  std::optional<Size> best;
  long long best_area = 0;
  for (int i = 0; i < count; ++i) {
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
    if (mode == nullptr) continue;
    int mx = 0, my = 0;
    glfwGetMonitorPos(monitors[i], &mx, &my);
    long long w = std::min(wx + ww, mx + mode->width) - std::max(wx, mx);
    long long h = std::min(wy + wh, my + mode->height) - std::max(wy, my);
    long long area = w > 0 && h > 0 ? w * h : 0;
    if (area <= best_area) continue;
    float sx = 1, sy = 1;
    glfwGetMonitorContentScale(monitors[i], &sx, &sy);
    if (!(sx > 0)) sx = 1;
    if (!(sy > 0)) sy = 1;
    best_area = area;
    best = Size{mode->width / sx, mode->height / sy};
  }
  return best;
}

float content_scale(GLFWwindow* handle) {
  float sx = 1, sy = 1;
  glfwGetWindowContentScale(handle, &sx, &sy);
  return sx > 0 ? sx : 1.0f;
}

void draw(Window& w, App& app, double seconds) {
  Frame& frame = *w.frame;
  const bool rescaled = w.scale.follow(content_scale(w.handle));
  const float scale = w.scale.scale();
  if ((rescaled || frame.fonts_outdated()) && frame.refresh_fonts(scale)) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // The backend reads the buttons' state anew for every frame; the frame decides what counts.
  MouseButtons buttons{};
  std::copy_n(io.MouseDown, buttons.size(), buttons.begin());
  frame.report_buttons(buttons);
  int ww = 0, wh = 0;
  glfwGetWindowSize(w.handle, &ww, &wh);
  if (io.MousePos.x != -FLT_MAX) io.MousePos = ImVec2(io.MousePos.x / scale, io.MousePos.y / scale);
  frame.set_monitor_size(monitor_of(w.handle));
  frame.begin_frame(Size{ww / scale, wh / scale}, static_cast<float>(seconds));
  app.update(frame);
  frame.end_frame();

  int fw = 0, fh = 0;
  glfwGetFramebufferSize(w.handle, &fw, &fh);
  glViewport(0, 0, fw, fh);
  auto c = app.clear_color();
  glClearColor(c[0], c[1], c[2], c[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  glfwSwapBuffers(w.handle);
  // New glyphs show only once the atlas has them: one more frame.
  if (frame.fonts_outdated()) w.frames_left = std::max(w.frames_left, 1);
}

// The window, `options.inner_size` points large, with its OpenGL context current; null when it
// cannot be opened.
GLFWwindow* open_window(std::string_view app_name, const WindowOptions& options) {
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  // Sizes are points: the window grows with the monitor's content scale.
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  std::string title(app_name);
  GLFWwindow* handle = glfwCreateWindow(static_cast<int>(options.inner_size.width),
                                        static_cast<int>(options.inner_size.height), title.c_str(),
                                        nullptr, nullptr);
  if (handle == nullptr) return nullptr;
  glfwMakeContextCurrent(handle);
  glfwSwapInterval(1);
  return handle;
}

void install_callbacks(GLFWwindow* handle) {
  glfwSetKeyCallback(handle, on_key);
  glfwSetCharCallback(handle, on_char);
  glfwSetMouseButtonCallback(handle, on_mouse_button);
  glfwSetScrollCallback(handle, on_scroll);
  glfwSetWindowFocusCallback(handle, on_focus);
  glfwSetCursorEnterCallback(handle, on_cursor_enter);
  glfwSetCursorPosCallback(handle, [](GLFWwindow* h, double, double) { on_wake(h); });
  glfwSetWindowSizeCallback(handle, [](GLFWwindow* h, int, int) { on_wake(h); });
  glfwSetWindowRefreshCallback(handle, on_wake);
  glfwSetWindowContentScaleCallback(handle, [](GLFWwindow* h, float, float) { on_wake(h); });
}

// Draws the frames that events ask for and sleeps in between, until the window is to close.
void run_loop(Window& w, App& app) {
  auto last = std::chrono::steady_clock::now();
  while (!glfwWindowShouldClose(w.handle)) {
    if (w.frames_left > 0) {
      glfwPollEvents();
    } else if (ImGui::GetIO().WantTextInput) {
      glfwWaitEventsTimeout(BLINK_WAIT_SECONDS);
      w.frames_left = std::max(w.frames_left, 1);
    } else {
      glfwWaitEvents();
    }
    if (glfwWindowShouldClose(w.handle)) break;
    if (w.frames_left <= 0) continue;
    auto now = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    --w.frames_left;
    draw(w, app, seconds);
  }
}

// The frame and ImGui's backends over the open window, and the application from its creation
// to its on_exit.
void run_app(Window& w, const AppCreator& create) {
  Frame frame;
  w.frame = &frame;
  glfwSetWindowUserPointer(w.handle, &w);
  ImGui_ImplGlfw_InitForOpenGL(w.handle, false);
  ImGui_ImplOpenGL3_Init("#version 130");
  install_callbacks(w.handle);
  // After a blocking call the events that queued up meanwhile are delivered and dropped.
  frame.drop_pending_input = [] { glfwPollEvents(); };
  frame.refresh_fonts(w.scale.scale());
  ImGui_ImplOpenGL3_CreateFontsTexture();

  std::unique_ptr<App> app = create(frame);
  run_loop(w, *app);
  app->on_exit();
  app.reset();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
}

}  // namespace

std::optional<std::string> run_native(std::string_view app_name, const WindowOptions& options,
                                      const AppCreator& create) {
  glfwSetErrorCallback([](int, const char* description) { glfw_error() = description; });
  auto failure = [](std::string_view fallback) {
    std::string text = glfw_error().empty() ? std::string(fallback) : glfw_error();
    glfwTerminate();
    return text;
  };
  if (!glfwInit()) return failure("the window system could not be started");
  GLFWwindow* handle = open_window(app_name, options);
  if (handle == nullptr) return failure("the window could not be opened");

  Window w{.handle = handle,
           .scale = WindowScale(options.min_inner_size, [handle](int width, int height) {
             glfwSetWindowSizeLimits(handle, width, height, GLFW_DONT_CARE, GLFW_DONT_CARE);
           })};
  w.scale.follow(content_scale(handle));
  run_app(w, create);
  glfwDestroyWindow(handle);
  glfwTerminate();
  return std::nullopt;
}

}  // namespace kzm4::gui
