// The X11 swap chain: shared-memory images put onto a window through a display connection
// owned by the presenting thread. Errors of that connection are caught per thread, so a
// vanished window is a failed call here and never reaches the process's other X11 users.

#include "platform/swapchain/x11swapchain_p.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

// Xlib's macro would shadow SwapChainError::None.
#undef None

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <list>
#include <mutex>
#include <vector>

namespace plovis::platform {

namespace {

// Displays opened by this thread, and the last X error seen on one of them.
thread_local std::vector<Display*> ownDisplays;
thread_local int lastOwnError = 0;
thread_local int lastOwnRequest = 0;
thread_local int lastOwnMinor = 0;
XErrorHandler previousHandler = nullptr;
std::once_flag handlerOnce;

int onX11Error(Display* display, XErrorEvent* event)
{
    if (std::find(ownDisplays.begin(), ownDisplays.end(), display) != ownDisplays.end()) {
        lastOwnError = event->error_code;
        lastOwnRequest = event->request_code;
        lastOwnMinor = event->minor_code;
        return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

// Own connections whose server went away, until they are closed.
std::mutex lostLock;
std::vector<Display*>& lostDisplays()
{
    static auto* displays = new std::vector<Display*>;
    return *displays;
}
XIOErrorHandler previousIoHandler = nullptr;

// Xlib ends the process when a connection breaks, from whichever thread notices: with the
// application's own connection ending it on the GUI thread as well, two exits raced through the
// exit handlers and crashed. An own connection only marks itself lost (every later call on it
// returns at once, and the chain reports the loss); the others keep what was there before.
int onX11IoError(Display* display)
{
    if (std::find(ownDisplays.begin(), ownDisplays.end(), display) == ownDisplays.end())
        return previousIoHandler(display);
    std::lock_guard lock(lostLock);
    lostDisplays().push_back(display);
    return 0;
}

// Called after the handler above returns: an own connection goes on, marked lost.
void keepRunningAfterLoss(Display*, void*) {}

bool displayLost(Display* display)
{
    std::lock_guard lock(lostLock);
    const auto& displays = lostDisplays();
    return std::find(displays.begin(), displays.end(), display) != displays.end();
}

// A connection of this thread with the error catchers in place; null without a server.
Display* openOwnDisplay()
{
    std::call_once(handlerOnce, [] {
        previousHandler = XSetErrorHandler(onX11Error);
        previousIoHandler = XSetIOErrorHandler(onX11IoError);
    });
    Display* display = XOpenDisplay(nullptr);
    if (display) {
        XSetIOErrorExitHandler(display, keepRunningAfterLoss, nullptr);
        ownDisplays.push_back(display);
    }
    return display;
}

void closeOwnDisplay(Display* display)
{
    if (!display)
        return;
    XSync(display, False);
    ownDisplays.erase(std::remove(ownDisplays.begin(), ownDisplays.end(), display), ownDisplays.end());
    XCloseDisplay(display);
    // A later connection may get the same address.
    std::lock_guard lock(lostLock);
    auto& displays = lostDisplays();
    displays.erase(std::remove(displays.begin(), displays.end(), display), displays.end());
}

// Runs a request and waits for its answer; false when the server refused it.
template<typename Request>
bool checked(Display* display, Request request)
{
    lastOwnError = 0;
    const bool sent = request();
    XSync(display, False);
    return sent && lastOwnError == 0;
}

// Errors of a chain used by another thread than the one that made it (a sink's expose from the
// application's thread, its stop) are caught as its own while the call lasts.
class CallingThreadOwns
{
public:
    explicit CallingThreadOwns(Display* display)
        : display_(std::find(ownDisplays.begin(), ownDisplays.end(), display) == ownDisplays.end() ? display : nullptr)
    {
        if (display_)
            ownDisplays.push_back(display_);
    }
    ~CallingThreadOwns()
    {
        if (display_)
            ownDisplays.erase(std::remove(ownDisplays.begin(), ownDisplays.end(), display_), ownDisplays.end());
    }
    CallingThreadOwns(const CallingThreadOwns&) = delete;
    CallingThreadOwns& operator=(const CallingThreadOwns&) = delete;

private:
    Display* display_;
};

// Frame segments the server has attached for direct presents: a few per deck and compositor
// pool. Beyond the bound a frame is copied as before; segments whose last other user let go
// are detached on the way, and every so many presents, copied ones too (a chain that went over
// to the copy path would otherwise keep the server holding freed frames until it ends).
constexpr std::size_t kMaxAttachedSegments = 48;
constexpr std::size_t kMaxRefusedSegments = 64;
constexpr int kPresentsBetweenPrunes = 60;

struct AttachedSegment
{
    std::unique_ptr<XShmSegmentInfo> info = std::make_unique<XShmSegmentInfo>();
    int inFlight = 0;
};

struct DirectFrame
{
    ShmSeg segment = 0;
    std::shared_ptr<const GpuTexture> frame;
};

struct X11Image
{
    XImage* image = nullptr;
    // On the heap: the image keeps a pointer to it, and images move inside a vector.
    std::unique_ptr<XShmSegmentInfo> segmentInfo = std::make_unique<XShmSegmentInfo>();
    XShmSegmentInfo& segment() { return *segmentInfo; }
    bool shared = false;
    bool busy = false;  // the server has not confirmed reading it yet
    std::unique_ptr<GpuTexture> view;
};

class X11SwapChain final : public SwapChain
{
public:
    X11SwapChain(const SwapChainDescription& description, std::shared_ptr<GpuDevice> device)
        : description_(description)
        , device_(std::move(device))
        , vblank_(description.refreshNumerator, description.refreshDenominator, description.maximumFrameLatency)
    {
    }

    ~X11SwapChain() override
    {
        if (display_) {
            // Possibly another thread than the one that made it (a sink stopped from the GUI
            // thread): its errors must be caught here too, never reach Xlib's default handler.
            if (std::find(ownDisplays.begin(), ownDisplays.end(), display_) == ownDisplays.end())
                ownDisplays.push_back(display_);
            XSync(display_, False);
            releaseImages();
            // The server has read every frame in flight (the sync above): they go back, then their
            // segments are detached.
            directFrames_.clear();
            for (AttachedSegment& segment : attached_)
                XShmDetach(display_, segment.info.get());
            attached_.clear();
            // No stale picture outlives the chain (a stopped sink, an unloaded clip): the window
            // shows its black background until a new chain presents.
            if (mapped_)
                XClearWindow(display_, window_);
            if (gc_)
                XFreeGC(display_, gc_);
            closeOwnDisplay(display_);
        }
    }

    SwapChainError open(quintptr window, QString* errorText)
    {
        window_ = Window(window);
        display_ = openOwnDisplay();
        if (!display_) {
            *errorText = QStringLiteral("no X11 display");
            return SwapChainError::Unavailable;
        }
        XWindowAttributes attributes;
        if (!checked(display_, [&] { return XGetWindowAttributes(display_, window_, &attributes) != 0; })) {
            *errorText = QStringLiteral("window 0x%1 does not exist").arg(window, 0, 16);
            return SwapChainError::WindowGone;
        }
        visual_ = attributes.visual;
        depth_ = attributes.depth;
        mapped_ = attributes.map_state != IsUnmapped;
        windowWidth_ = attributes.width;
        windowHeight_ = attributes.height;
        native_ = visual_->red_mask == 0xff0000 && visual_->green_mask == 0xff00 && visual_->blue_mask == 0xff
            && (depth_ == 24 || depth_ == 32);
        // Other true-colour displays (16-bit, 30-bit) get each picture converted into their layout.
        if (!native_ && (visual_->c_class != TrueColor || !visual_->red_mask || !visual_->green_mask || !visual_->blue_mask)) {
            *errorText = QStringLiteral("the display has %1-bit indexed colour; video needs a true-colour display "
                                        "(16 bits or more)").arg(depth_);
            return SwapChainError::Unavailable;
        }
        if (!native_)
            makeChannelTables();
        XSelectInput(display_, window_, StructureNotifyMask);
        // The owner does not paint the window: the server clears what is uncovered to black
        // before the owner asks for the picture again.
        XSetWindowBackground(display_, window_, 0);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        int major = 0, minor = 0;
        Bool pixmaps = False;
        useShm_ = XShmQueryVersion(display_, &major, &minor, &pixmaps) && !qEnvironmentVariableIsSet("ORVANE_X11_NO_SHM");
        completionEvent_ = useShm_ ? XShmGetEventBase(display_) + ShmCompletion : -1;
        fallback_ = device_ ? device_->createTexture(description_.width, description_.height) : nullptr;
        if (!fallback_) {
            *errorText = QStringLiteral("back buffer could not be made");
            return SwapChainError::OutOfMemory;
        }
        if (!makeImages()) {
            *errorText = failure_;
            return SwapChainError::OutOfMemory;
        }
        return SwapChainError::None;
    }

    int width() const override { return description_.width; }
    int height() const override { return description_.height; }
    int bufferCount() const override { return description_.bufferCount; }
    int maximumFrameLatency() const override { return description_.maximumFrameLatency; }
    QString failureText() const override { return failure_; }

    GpuTexture* backBuffer() override
    {
        if (!failure_.isEmpty())
            return nullptr;
        CallingThreadOwns owns(display_);
        processEvents();
        back_ = -1;
        // The window shows the buffers at their own size: draw straight into a free image.
        if (imageWidth_ == description_.width && imageHeight_ == description_.height) {
            const int free = freeImage();
            if (free >= 0 && images_[std::size_t(free)].view) {
                back_ = free;
                return images_[std::size_t(free)].view.get();
            }
        }
        return fallback_.get();
    }

    SwapChainPresentResult present() override { return presentFrom(nullptr); }

    // Onto a window of another size than the buffers the frame is stretched straight into the
    // image the server reads: the copy into the back buffer would only be stretched again.
    SwapChainPresentResult presentFrame(const GpuTexture& frame) override
    {
        if (!failure_.isEmpty())
            return SwapChainPresentResult::Failed;
        {
            CallingThreadOwns owns(display_);
            processEvents();
        }
        const bool stretched = windowWidth_ != description_.width || windowHeight_ != description_.height;
        if (!stretched || frame.width() != description_.width || frame.height() != description_.height
            || frame.format() != GpuFormat::Bgra8)
            return SwapChain::presentFrame(frame);
        back_ = -1;
        return presentFrom(&frame);
    }

    // Shows the free image drawn into by backBuffer(), else `source` (the back buffer when null)
    // stretched into a free image.
    SwapChainPresentResult presentFrom(const GpuTexture* source)
    {
        if (!failure_.isEmpty())
            return SwapChainPresentResult::Failed;
        CallingThreadOwns owns(display_);
        processEvents();
        if (!failure_.isEmpty())
            return SwapChainPresentResult::Failed;
        if (!attached_.empty() && ++presentsSincePrune_ >= kPresentsBetweenPrunes)
            pruneSegments();
        // An unmapped (hidden) window takes the frame without showing it, like a window whose
        // content nobody looks at; the presenter's pacing and counters run on unchanged.
        if (!mapped_ || windowWidth_ <= 0 || windowHeight_ <= 0)
            return SwapChainPresentResult::Presented;
        if ((windowWidth_ != imageWidth_ || windowHeight_ != imageHeight_) && !makeImages())
            return SwapChainPresentResult::Failed;
        int index = back_;
        back_ = -1;
        if (index < 0) {
            index = freeImage();
            if (index < 0)
                return SwapChainPresentResult::StillDrawing;
            X11Image& target = images_[std::size_t(index)];
            // A display of another layout: the picture is stretched into BGRA first, then converted.
            if (!native_)
                converted_.resize(std::size_t(imageWidth_) * std::size_t(imageHeight_) * 4);
            auto* pixels = native_ ? reinterpret_cast<std::uint8_t*>(target.image->data) : converted_.data();
            const int pitch = native_ ? target.image->bytes_per_line : imageWidth_ * 4;
            int x = 0, y = 0, w = imageWidth_, h = imageHeight_;
            if (description_.keepAspect) {
                fitted(&x, &y, &w, &h);
                std::memset(pixels, 0, std::size_t(pitch) * std::size_t(imageHeight_));
            }
            stretchBgra(source ? *source : *fallback_, pixels + std::size_t(y) * std::size_t(pitch) + std::size_t(x) * 4,
                        w, h, pitch, &device_->rowPool());
            if (!native_)
                convertInto(*target.image, pixels, pitch);
        }
        X11Image& image = images_[std::size_t(index)];
        lastOwnError = 0;
        if (image.shared) {
            XShmPutImage(display_, window_, gc_, image.image, 0, 0, 0, 0, unsigned(imageWidth_),
                         unsigned(imageHeight_), True);
            image.busy = true;
        } else {
            XPutImage(display_, window_, gc_, image.image, 0, 0, 0, 0, unsigned(imageWidth_), unsigned(imageHeight_));
        }
        XFlush(display_);
        return SwapChainPresentResult::Presented;
    }

    bool prepareDirect(const GpuTexture& frame) override
    {
        prepared_ = nullptr;
        if (!failure_.isEmpty() || !useShm_ || !native_)
            return false;
        CallingThreadOwns owns(display_);
        processEvents();
        // Only where the window shows the frames at their own size; a hidden window takes the
        // copy path, which presents nothing.
        if (!failure_.isEmpty() || !mapped_ || windowWidth_ != description_.width
            || windowHeight_ != description_.height || frame.width() != description_.width
            || frame.height() != description_.height || frame.format() != GpuFormat::Bgra8
            || frame.rowPitch() != frame.width() * 4
            || int(directFrames_.size()) >= std::max(1, description_.bufferCount))
            return false;
        const auto memory =
            GpuFrameMemory::find(frame.data(), std::size_t(frame.rowPitch()) * std::size_t(frame.height()));
        if (!memory || memory->handle < 0 || memory->handle > std::numeric_limits<int>::max())
            return false;
        AttachedSegment* segment = attachedSegment(*memory);
        if (!segment)
            return false;
        prepared_ = &frame;
        preparedSegment_ = segment;
        return true;
    }

    SwapChainPresentResult presentDirect(std::shared_ptr<const GpuTexture> frame) override
    {
        if (!failure_.isEmpty())
            return SwapChainPresentResult::Failed;
        if (!frame || frame.get() != prepared_ || !preparedSegment_)
            return SwapChainPresentResult::Failed;
        AttachedSegment* segment = std::exchange(preparedSegment_, nullptr);
        prepared_ = nullptr;
        CallingThreadOwns owns(display_);
        XImage* image = XShmCreateImage(display_, visual_, unsigned(depth_), ZPixmap,
                                        reinterpret_cast<char*>(const_cast<std::uint8_t*>(frame->data())),
                                        segment->info.get(), unsigned(frame->width()), unsigned(frame->height()));
        if (!image || image->bytes_per_line != frame->rowPitch() || image->bits_per_pixel != 32) {
            if (image) {
                image->data = nullptr;
                XDestroyImage(image);
            }
            failure_ = QStringLiteral("X11 image over a frame of %1x%2 could not be made").arg(frame->width()).arg(frame->height());
            return SwapChainPresentResult::Failed;
        }
        lastOwnError = 0;
        XShmPutImage(display_, window_, gc_, image, 0, 0, 0, 0, unsigned(frame->width()), unsigned(frame->height()), True);
        image->data = nullptr;  // the frame's memory is its owner's
        XDestroyImage(image);
        ++segment->inFlight;
        directFrames_.push_back(DirectFrame{segment->info->shmseg, std::move(frame)});
        XFlush(display_);
        if (++presentsSincePrune_ >= kPresentsBetweenPrunes)
            pruneSegments();
        return SwapChainPresentResult::Presented;
    }

    LatencyWaitResult waitForFrameLatency(int timeoutMs) override { return vblank_.wait(timeoutMs); }

private:
    // The server's attachment of a frame's segment, made on first use; null when the server
    // refuses it or too many are attached.
    AttachedSegment* attachedSegment(const GpuDisplayMemory& memory)
    {
        const int id = int(memory.handle);
        for (AttachedSegment& segment : attached_) {
            if (segment.info->shmid == id && segment.info->shmaddr == reinterpret_cast<char*>(memory.base))
                return &segment;
        }
        if (std::find(refused_.begin(), refused_.end(), id) != refused_.end())
            return nullptr;
        if (attached_.size() >= kMaxAttachedSegments)
            pruneSegments();
        if (attached_.size() >= kMaxAttachedSegments)
            return nullptr;
        AttachedSegment segment;
        segment.info->shmid = id;
        segment.info->shmaddr = reinterpret_cast<char*>(memory.base);
        segment.info->readOnly = True;
        if (!checked(display_, [&] { return XShmAttach(display_, segment.info.get()) != 0; })) {
            // A server that cannot reach this process's segments (another host, another IPC
            // namespace): those frames are copied.
            lastOwnError = 0;
            if (refused_.size() >= kMaxRefusedSegments)
                refused_.pop_front();
            refused_.push_back(id);
            return nullptr;
        }
        attached_.push_back(std::move(segment));
        return &attached_.back();
    }

    // Detaches the segments nobody but the server holds any more (their frame memory was freed
    // in this process), so the server lets go of them too.
    void pruneSegments()
    {
        presentsSincePrune_ = 0;
        for (auto it = attached_.begin(); it != attached_.end();) {
            shmid_ds state{};
            const bool alone = it->inFlight == 0
                && (shmctl(it->info->shmid, IPC_STAT, &state) != 0 || state.shm_nattch <= 1);
            if (!alone) {
                ++it;
                continue;
            }
            XShmDetach(display_, it->info.get());
            it = attached_.erase(it);
        }
        XFlush(display_);
    }

    // Per channel, a BGRA byte's value already shifted into the display's pixel.
    void makeChannelTables()
    {
        const auto fill = [](std::array<std::uint32_t, 256>& table, unsigned long mask) {
            const int shift = std::countr_zero(mask);
            const std::uint32_t top = std::uint32_t(mask >> shift);
            for (std::uint32_t value = 0; value < 256; ++value)
                table[value] = ((value * top + 127) / 255) << shift;
        };
        fill(redTable_, visual_->red_mask);
        fill(greenTable_, visual_->green_mask);
        fill(blueTable_, visual_->blue_mask);
    }

    // Converts a BGRA picture of the images' size into `image` in the display's pixel layout.
    void convertInto(XImage& image, const std::uint8_t* bgra, int pitch) const
    {
        const bool swap = (image.byte_order == MSBFirst) != (std::endian::native == std::endian::big);
        for (int y = 0; y < imageHeight_; ++y) {
            const std::uint8_t* in = bgra + std::size_t(y) * std::size_t(pitch);
            auto* out = reinterpret_cast<std::uint8_t*>(image.data) + std::size_t(y) * std::size_t(image.bytes_per_line);
            for (int x = 0; x < imageWidth_; ++x, in += 4) {
                const std::uint32_t pixel = blueTable_[in[0]] | greenTable_[in[1]] | redTable_[in[2]];
                if (image.bits_per_pixel == 16) {
                    const auto value = std::uint16_t(swap ? __builtin_bswap16(std::uint16_t(pixel)) : pixel);
                    std::memcpy(out + std::size_t(x) * 2, &value, 2);
                } else {
                    const std::uint32_t value = swap ? __builtin_bswap32(pixel) : pixel;
                    std::memcpy(out + std::size_t(x) * 4, &value, 4);
                }
            }
        }
    }

    // The buffers' shape inside the images, centred (at least one pixel).
    void fitted(int* x, int* y, int* w, int* h) const
    {
        const double scale = std::min(double(imageWidth_) / description_.width, double(imageHeight_) / description_.height);
        *w = std::clamp(int(description_.width * scale + 0.5), 1, imageWidth_);
        *h = std::clamp(int(description_.height * scale + 0.5), 1, imageHeight_);
        *x = (imageWidth_ - *w) / 2;
        *y = (imageHeight_ - *h) / 2;
    }

    int freeImage()
    {
        for (std::size_t i = 0; i < images_.size(); ++i) {
            if (!images_[i].busy)
                return int(i);
        }
        return -1;
    }

    // Reads map, size, completion and destruction news without blocking.
    void processEvents()
    {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == completionEvent_) {
                const auto& completion = reinterpret_cast<const XShmCompletionEvent&>(event);
                for (X11Image& image : images_) {
                    if (image.shared && image.segment().shmseg == completion.shmseg)
                        image.busy = false;
                }
                releaseDirectFrame(completion.shmseg);
            } else if (event.type == MapNotify) {
                mapped_ = true;
            } else if (event.type == UnmapNotify) {
                mapped_ = false;
            } else if (event.type == ConfigureNotify) {
                windowWidth_ = event.xconfigure.width;
                windowHeight_ = event.xconfigure.height;
            } else if (event.type == DestroyNotify && event.xdestroywindow.window == window_) {
                failure_ = QStringLiteral("the window was destroyed");
            }
        }
        if (displayLost(display_))
            failure_ = QStringLiteral("the X11 connection was lost");
        else if (lastOwnError != 0 && failure_.isEmpty())
            failure_ = QStringLiteral("X11 error %1 (request %2.%3)").arg(lastOwnError).arg(lastOwnRequest).arg(lastOwnMinor);
    }

    // The server has read the oldest frame put from this segment: it goes back to its owner.
    void releaseDirectFrame(ShmSeg segment)
    {
        const auto frame = std::find_if(directFrames_.begin(), directFrames_.end(),
                                        [&](const DirectFrame& direct) { return direct.segment == segment; });
        if (frame == directFrames_.end())
            return;
        directFrames_.erase(frame);
        for (AttachedSegment& attached : attached_) {
            if (attached.info->shmseg == segment && attached.inFlight > 0)
                --attached.inFlight;
        }
    }

    void releaseImages()
    {
        for (X11Image& image : images_) {
            image.view.reset();
            if (image.shared) {
                XShmDetach(display_, &image.segment());
                XSync(display_, False);
                shmdt(image.segment().shmaddr);
                image.image->data = nullptr;
            }
            if (image.image)
                XDestroyImage(image.image);
        }
        images_.clear();
        imageWidth_ = imageHeight_ = 0;
    }

    bool makeSharedImage(X11Image& image, int w, int h)
    {
        image.image = XShmCreateImage(display_, visual_, unsigned(depth_), ZPixmap, nullptr, &image.segment(),
                                      unsigned(w), unsigned(h));
        if (!image.image)
            return false;
        const std::size_t bytes = std::size_t(image.image->bytes_per_line) * std::size_t(h);
        image.segment().shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (image.segment().shmid < 0) {
            XDestroyImage(image.image);
            image.image = nullptr;
            return false;
        }
        image.segment().shmaddr = image.image->data = static_cast<char*>(shmat(image.segment().shmid, nullptr, 0));
        image.segment().readOnly = True;
        const bool attached = image.segment().shmaddr != reinterpret_cast<char*>(-1)
            && checked(display_, [&] { return XShmAttach(display_, &image.segment()) != 0; });
        // Marked for removal at once: the segment goes away with the last user, even after a crash.
        shmctl(image.segment().shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (image.segment().shmaddr != reinterpret_cast<char*>(-1))
                shmdt(image.segment().shmaddr);
            image.image->data = nullptr;
            XDestroyImage(image.image);
            image.image = nullptr;
            return false;
        }
        image.shared = true;
        return true;
    }

    bool makePlainImage(X11Image& image, int w, int h)
    {
        // Xlib works out the row length for the display's pixel size.
        image.image = XCreateImage(display_, visual_, unsigned(depth_), ZPixmap, 0, nullptr, unsigned(w), unsigned(h), 32, 0);
        if (!image.image)
            return false;
        image.image->data = static_cast<char*>(std::calloc(std::size_t(image.image->bytes_per_line), std::size_t(h)));
        if (!image.image->data) {
            XDestroyImage(image.image);
            image.image = nullptr;
            return false;
        }
        return true;
    }

    // Images of the window's size (at least 1x1); a wait for the server first, since a put of
    // the old images may still be reading them.
    bool makeImages()
    {
        XSync(display_, False);
        releaseImages();
        const int w = std::max(1, windowWidth_), h = std::max(1, windowHeight_);
        for (int i = 0; i < std::max(1, description_.bufferCount); ++i) {
            X11Image image;
            const bool made = (useShm_ && makeSharedImage(image, w, h)) || makePlainImage(image, w, h);
            const int bits = made ? image.image->bits_per_pixel : 0;
            if (!made || (bits != 32 && (native_ || bits != 16))) {
                if (image.image) {
                    images_.push_back(std::move(image));
                }
                releaseImages();
                failure_ = QStringLiteral("X11 images of %1x%2 could not be made").arg(w).arg(h);
                return false;
            }
            // Only an image in BGRA can be drawn into directly.
            if (native_)
                image.view = GpuTexture::wrap(device_, reinterpret_cast<std::uint8_t*>(image.image->data), w, h,
                                              image.image->bytes_per_line, GpuFormat::Bgra8);
            images_.push_back(std::move(image));
        }
        imageWidth_ = w;
        imageHeight_ = h;
        return true;
    }

    SwapChainDescription description_;
    std::shared_ptr<GpuDevice> device_;
    VblankTimer vblank_;
    Display* display_ = nullptr;
    Window window_ = 0;
    GC gc_ = nullptr;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    bool native_ = true;  // the display's pixels are BGRA: no conversion
    std::array<std::uint32_t, 256> redTable_{}, greenTable_{}, blueTable_{};
    std::vector<std::uint8_t> converted_;  // the stretched picture before conversion
    bool useShm_ = false;
    int completionEvent_ = -1;
    bool mapped_ = false;
    int windowWidth_ = 0, windowHeight_ = 0;
    int imageWidth_ = 0, imageHeight_ = 0;
    std::vector<X11Image> images_;
    std::shared_ptr<GpuTexture> fallback_;
    int back_ = -1;  // the image handed out as back buffer, -1 = the fallback texture
    // Direct presents: the attached frame segments (a list: prepareDirect hands out a pointer
    // into it), the frames the server is reading, oldest first, and the last one prepared.
    std::list<AttachedSegment> attached_;
    std::deque<int> refused_;
    std::deque<DirectFrame> directFrames_;
    const GpuTexture* prepared_ = nullptr;
    AttachedSegment* preparedSegment_ = nullptr;
    int presentsSincePrune_ = 0;
    QString failure_;
};

} // namespace

bool x11WindowExists(quintptr window)
{
    if (!window)
        return false;
    Display* display = openOwnDisplay();
    if (!display)
        return false;
    XWindowAttributes attributes;
    const bool exists = checked(display, [&] { return XGetWindowAttributes(display, Window(window), &attributes) != 0; });
    closeOwnDisplay(display);
    return exists;
}

std::unique_ptr<SwapChain> createX11SwapChain(quintptr window, const SwapChainDescription& description,
                                              const std::shared_ptr<GpuDevice>& device, SwapChainError* error,
                                              QString* errorText)
{
    QString text;
    auto chain = std::make_unique<X11SwapChain>(description, device);
    const SwapChainError result = window ? chain->open(window, &text) : SwapChainError::WindowGone;
    if (error)
        *error = result;
    if (errorText)
        *errorText = text;
    if (result != SwapChainError::None)
        return nullptr;
    return chain;
}

} // namespace plovis::platform
