/*
 * Registers C++ models with QML without touching their own headers. Each `Foreign` struct is a
 * carrier that is never instantiated: its macros attach a QML name and creation rule to the type
 * named in `QML_FOREIGN`. Types a view may declare are creatable, while those handed over by C++
 * are uncreatable but can still be named as property types. `SetupFlows` differs in being a live
 * singleton that builds a flow on request.
 */
#pragma once
// The C++ view models the views create, under their own names in QML, and
// the application model as the type of their `app` property.
#include <QtQml/qqmlregistration.h>

#include "models/app/AppModel.h"
#include "models/app/AttachmentPreview.h"
#include "models/app/MenuRow.h"
#include "models/base/RecordListModel.h"
#include "models/reader/BulkPanelModel.h"
#include "models/reader/MessageViewModel.h"
#include "models/setup/ConnectingStepModel.h"
#include "models/setup/CredentialsStepModel.h"
#include "models/list/CodePillState.h"
#include "models/palette/CommandPaletteModel.h"
#include "models/sidebar/FolderSheetModel.h"
#include "models/sidebar/FoldersSectionModel.h"
#include "models/sidebar/OutboxCardsModel.h"
#include "models/app/RootModel.h"
#include "models/setup/SetupFlow.h"
#include "models/sidebar/SidebarModel.h"
#include "models/list/SubscriptionsModel.h"
#include "models/reader/ThreadAssistantPanelModel.h"
#include "models/list/ThreadListModel.h"
#include "models/list/ThreadTableModel.h"

namespace quillmere {

struct AppModelForeign {
  // The gadget macro gives the struct the static meta-object in which the QML macros store their
  // registration data. Every carrier needs it.
  Q_GADGET
  QML_FOREIGN(quillmere::AppModel)
  QML_NAMED_ELEMENT(AppModel)
  QML_UNCREATABLE("The application model is made by the application.")
};

// With no `QML_UNCREATABLE`, a view can declare this type as an element, so the class has to stay
// default constructible. The same holds for every creatable carrier below.
struct RootModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::RootModel)
  QML_NAMED_ELEMENT(RootModel)
};

struct SidebarModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::SidebarModel)
  QML_NAMED_ELEMENT(SidebarModel)
};

struct FoldersSectionModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::FoldersSectionModel)
  QML_NAMED_ELEMENT(FoldersSectionModel)
};

struct OutboxCardsModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::OutboxCardsModel)
  QML_NAMED_ELEMENT(OutboxCardsModel)
};

struct FolderSheetModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::FolderSheetModel)
  QML_NAMED_ELEMENT(FolderSheetModel)
};

struct ThreadAssistantPanelModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::ThreadAssistantPanelModel)
  QML_NAMED_ELEMENT(ThreadAssistantPanelModel)
};

struct SubscriptionsModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::SubscriptionsModel)
  QML_NAMED_ELEMENT(SubscriptionsModel)
};

struct SetupFlowForeign {
  // The type is registered by name so that views can hold a flow in a typed property, including
  // one returned by `SetupFlows`.
  Q_GADGET
  QML_FOREIGN(quillmere::SetupFlow)
  QML_NAMED_ELEMENT(SetupFlow)
};

struct CredentialsStepModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::CredentialsStepModel)
  QML_NAMED_ELEMENT(CredentialsStepModel)
};

struct ConnectingStepModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::ConnectingStepModel)
  QML_NAMED_ELEMENT(ConnectingStepModel)
};

// The wizard finds its flow here, made for the application model's window.
class SetupFlows : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  // Keeps no state, so each call goes straight to `forWizard`. QML may pass null for `app`, for
  // instance before a binding has settled, and gets null back, so callers must handle a missing
  // flow. An object returned to QML with no parent becomes the JavaScript engine's to collect,
  // which makes the `parent` argument matter.
  Q_INVOKABLE quillmere::SetupFlow* make(quillmere::AppModel* app, bool forSheet, QObject* parent) const {
    // `forWizard` takes the model by reference, so the null test has to come before the
    // dereference.
    return app ? SetupFlow::forWizard(*app, forSheet, parent) : nullptr;
  }
};

// The conversation table's (list/).
struct ThreadListModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::ThreadListModel)
  QML_NAMED_ELEMENT(ThreadListModel)
};

struct ThreadTableModelForeign {
  // Uncreatable blocks only declaring the element in QML; an instance supplied from C++ can still
  // be used through its properties and invokables.
  Q_GADGET
  QML_FOREIGN(quillmere::ThreadTableModel)
  QML_NAMED_ELEMENT(ThreadTableModel)
  QML_UNCREATABLE("The table model is made by the list pane.")
};

struct CodePillStateForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::CodePillState)
  QML_NAMED_ELEMENT(CodePillState)
};

// The message view's, the bulk panel's and the attachment preview's (reader/).
struct MessageViewModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::MessageViewModel)
  QML_NAMED_ELEMENT(MessageViewModel)
};

struct BulkPanelModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::BulkPanelModel)
  QML_NAMED_ELEMENT(BulkPanelModel)
};

struct AttachmentPreviewForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::AttachmentPreview)
  QML_NAMED_ELEMENT(AttachmentPreview)
};

// The command palette's (palette/).
struct CommandPaletteModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::CommandPaletteModel)
  QML_NAMED_ELEMENT(CommandPaletteModel)
};

struct PaletteRowsForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::PaletteRows)
  QML_NAMED_ELEMENT(PaletteRows)
  QML_UNCREATABLE("The rows belong to the palette model.")
};

// The lists and menu entries the view models hand the views.
struct RecordListModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::RecordListModel)
  QML_NAMED_ELEMENT(RecordListModel)
  QML_UNCREATABLE("A record list belongs to its view model.")
};

struct MenuRowForeign {
  // A value type is copied rather than shared and has no parent or owner. QML requires such names
  // to begin with a lower-case letter, hence `menuRow` beside the capitalised object types.
  Q_GADGET
  QML_FOREIGN(quillmere::MenuRow)
  QML_VALUE_TYPE(menuRow)
};

struct MenuRowsForeign {
  // Lets QML treat the list as a sequence, with a length and indexed access to `menuRow` values.
  // It is anonymous because views only receive such lists through properties and never name the
  // type. The element type given here must match the one in the `QList`.
  Q_GADGET
  QML_FOREIGN(QList<quillmere::MenuRow>)
  QML_ANONYMOUS
  QML_SEQUENTIAL_CONTAINER(quillmere::MenuRow)
};

}  // namespace quillmere
