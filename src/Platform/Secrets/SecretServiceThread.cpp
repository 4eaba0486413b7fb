#include "Platform/Secrets/SecretServiceThread.h"

#include <libsecret/secret.h>

#include <strings.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <thread>

namespace vantrel::SecretServiceThread {
namespace {

// The schema other tools use for plain (service, account) items, so that
// `secret-tool lookup service … account …` finds ours and we find theirs.
const SecretSchema* schema() {
    static const SecretSchema s = {"org.freedesktop.Secret.Generic",
                                   SECRET_SCHEMA_NONE,
                                   {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SecretSchemaAttributeType(0)}}};
    return &s;
}

// One operation in flight: it ends once, by its own answer or by the time
// limit, whichever comes first; a late answer is dropped.
struct Operation {
    std::string service, account, secret;
    bool storeAfterClear = false;  // a replace: clear, then store `secret`
    Reply reply;
    std::function<void()> next;  // starts the queued operation after this one
    GCancellable* cancellable = g_cancellable_new();
    GSource* timer = nullptr;
    bool ended = false;

    ~Operation() {
        explicit_bzero(secret.data(), secret.size());
        g_object_unref(cancellable);
        if (timer) g_source_unref(timer);
    }
    void end(Outcome outcome) {
        if (ended) return;
        ended = true;
        if (timer) {
            g_source_destroy(timer);
            g_source_unref(timer);
            timer = nullptr;
        }
        reply(std::move(outcome));
        next();
    }
};
using OperationRef = std::shared_ptr<Operation>;

// GLib callbacks carry a heap copy of the shared reference.
gpointer hold(const OperationRef& op) { return new OperationRef(op); }
OperationRef take(gpointer data) {
    auto* held = static_cast<OperationRef*>(data);
    OperationRef op = *held;
    delete held;
    return op;
}

using Step = void (*)(const OperationRef&);

class Worker {
public:
    static Worker& instance() {
        static Worker* worker = new Worker();  // lives for the whole process
        return *worker;
    }

    void enqueue(OperationRef op, Step step, double timeLimit) {
        auto* job = new Job{std::move(op), step, timeLimit, this};
        g_main_context_invoke_full(context_, G_PRIORITY_DEFAULT, &Worker::onEnqueue, job, nullptr);
    }

private:
    struct Job {
        OperationRef op;
        Step step;
        double timeLimit;
        Worker* worker;
    };

    Worker() : context_(g_main_context_new()) {
        std::thread([this] {
            g_main_context_push_thread_default(context_);
            GMainLoop* loop = g_main_loop_new(context_, FALSE);
            g_main_loop_run(loop);
        }).detach();
    }

    static gboolean onEnqueue(gpointer data) {
        auto* job = static_cast<Job*>(data);
        job->worker->queue_.push_back(job);
        job->worker->startNext();
        return G_SOURCE_REMOVE;
    }

    void startNext() {
        if (busy_ || queue_.empty()) return;
        busy_ = true;
        std::unique_ptr<Job> job(queue_.front());
        queue_.pop_front();
        OperationRef op = job->op;
        op->next = [this] {
            // Leave the finished operation's callbacks before starting another.
            g_main_context_invoke_full(context_, G_PRIORITY_DEFAULT, &Worker::onNext, this, nullptr);
        };
        const guint ms = guint(std::clamp(job->timeLimit, 0.001, 3600.0) * 1000.0);
        op->timer = g_timeout_source_new(ms);
        g_source_set_callback(op->timer, &Worker::onTimeLimit, hold(op), [](gpointer d) { take(d); });
        g_source_attach(op->timer, context_);
        job->step(op);
    }

    static gboolean onNext(gpointer data) {
        auto* worker = static_cast<Worker*>(data);
        worker->busy_ = false;
        worker->startNext();
        return G_SOURCE_REMOVE;
    }

    static gboolean onTimeLimit(gpointer data) {
        OperationRef op = *static_cast<OperationRef*>(data);
        // The source ends itself by returning REMOVE; end() must not destroy it.
        g_source_unref(op->timer);
        op->timer = nullptr;
        g_cancellable_cancel(op->cancellable);
        op->end({});
        return G_SOURCE_REMOVE;
    }

    GMainContext* context_;
    std::deque<Job*> queue_;  // touched only on the secrets thread
    bool busy_ = false;
};

void onLookedUp(GObject*, GAsyncResult* result, gpointer data) {
    OperationRef op = take(data);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_finish(result, &error);
    Outcome outcome;
    outcome.ok = error == nullptr;
    if (secret) outcome.value = std::string(secret);
    if (secret) secret_password_free(secret);
    if (error) g_error_free(error);
    op->end(std::move(outcome));
}

void onStored(GObject*, GAsyncResult* result, gpointer data) {
    OperationRef op = take(data);
    GError* error = nullptr;
    secret_password_store_finish(result, &error);
    op->end({error == nullptr, std::nullopt});
    if (error) g_error_free(error);
}

void onDefaultCollectionFound(GObject*, GAsyncResult* result, gpointer data);

// Clearing ends a delete, and comes first in a replace.
void onCleared(GObject*, GAsyncResult* result, gpointer data) {
    OperationRef op = take(data);
    GError* error = nullptr;
    secret_password_clear_finish(result, &error);
    if (error) {
        g_error_free(error);
        op->end({});
        return;
    }
    if (!op->storeAfterClear) return op->end({true, std::nullopt});
    if (op->ended) return;
    secret_collection_for_alias(nullptr, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, op->cancellable,
                                &onDefaultCollectionFound, hold(op));
}

// The item goes into the collection the "default" alias names, by that
// collection's own path. Storing through the alias itself, the keyring daemon
// can fail to resolve it for a moment while other clients write, and libsecret
// then asks the user to create a new default keyring. Only where no default
// keyring exists at all is the alias used, so that such a prompt comes up.
void storeIn(const OperationRef& op, const char* collection) {
    secret_password_store(schema(), collection, "Vantrel session", op->secret.c_str(), op->cancellable, &onStored,
                          hold(op), "service", op->service.c_str(), "account", op->account.c_str(), nullptr);
}

void onDefaultCollectionFound(GObject*, GAsyncResult* result, gpointer data) {
    OperationRef op = take(data);
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_finish(result, &error);
    if (error) g_error_free(error);
    if (op->ended) {
        if (collection) g_object_unref(collection);
        return;
    }
    if (!collection) return storeIn(op, SECRET_COLLECTION_DEFAULT);
    storeIn(op, g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection)));
    g_object_unref(collection);
}

void clearItems(const OperationRef& op) {
    secret_password_clear(schema(), op->cancellable, &onCleared, hold(op), "service", op->service.c_str(), "account",
                          op->account.c_str(), nullptr);
}

void run(std::string service, std::string account, std::optional<std::string> secret, double timeLimit, Reply reply,
         Step step) {
    auto op = std::make_shared<Operation>();
    op->storeAfterClear = secret.has_value();
    op->service = std::move(service);
    op->account = std::move(account);
    op->secret = std::move(secret).value_or(std::string());
    op->reply = std::move(reply);
    Worker::instance().enqueue(std::move(op), step, timeLimit);
}

}  // namespace

void lookup(std::string service, std::string account, double timeLimit, Reply reply) {
    run(std::move(service), std::move(account), std::nullopt, timeLimit, std::move(reply), [](const OperationRef& op) {
        secret_password_lookup(schema(), op->cancellable, &onLookedUp, hold(op), "service", op->service.c_str(),
                               "account", op->account.c_str(), nullptr);
    });
}

void replace(std::string service, std::string account, std::string secret, double timeLimit, Reply reply) {
    run(std::move(service), std::move(account), std::move(secret), timeLimit, std::move(reply),
        [](const OperationRef& op) { clearItems(op); });
}

void clear(std::string service, std::string account, double timeLimit, Reply reply) {
    run(std::move(service), std::move(account), std::nullopt, timeLimit, std::move(reply),
        [](const OperationRef& op) { clearItems(op); });
}

}  // namespace vantrel::SecretServiceThread
