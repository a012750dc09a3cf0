import QtQuick
import Quillmere

// The setup wizard: the first-run content of the main window (with the
// accent glow) or the add-account sheet's. It owns one SetupFlow while it is
// shown, shows the page of the flow's step in a centred column (620 wide for
// the welcome page, 460 for the others) and cancels any lookup and
// connection test when it goes away. A page taller than the window scrolls
// by the page keys, Home, End and the arrows that no control took.
Item {
    id: onboarding

    required property AppModel model
    property bool isSheet: false
    // The wizard's own flow, made for the model when the view is; a test may
    // give its own.
    property SetupFlow flow: null
    // The page on screen; the one leaving is not counted.
    property Item currentFrame: null

    // The raw values of SetupFlow.Step.
    readonly property var steps: ({ welcome: 0, address: 1, credentials: 2, connecting: 3, done: 4 })
    readonly property var pages: [welcomePage, addressPage, credentialsPage, connectingPage, donePage]

    objectName: "onboardingView"

    Rectangle {
        anchors.fill: parent
        color: Theme.windowBackground
    }
    AccentGlow {
        objectName: "accentGlow"
        anchors.fill: parent
        visible: !onboarding.isSheet
    }

    Flickable {
        id: scroller
        objectName: "onboardingScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, (onboarding.currentFrame ? onboarding.currentFrame.height : 0) + 96)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // A page taller than the window has its actions held over the
        // window's bottom: what the keyboard reaches is kept clear of them.
        bottomMargin: onboarding.currentFrame && contentHeight > height ? onboarding.currentFrame.actionsRoom : 0

        Item {
            id: column
            width: scroller.width
            height: scroller.contentHeight
        }
    }

    Keys.onPressed: (event) => { event.accepted = ScrollKeys.scroll(scroller, event.key, event.modifiers) }

    // Whether the keyboard is in the page of `frame`.
    function holdsKeyboard(frame) {
        for (let item = Window.window ? Window.window.activeFocusItem : null; item; item = item.parent) {
            if (item === frame) return true;
        }
        return false;
    }

    function showStep() {
        if (currentFrame) {
            // A leaving page keeps no keyboard: what is typed or a Tab
            // would go to its fading fields. The wizard holds it until the
            // new page gives it to one of its own.
            if (holdsKeyboard(currentFrame)) forceActiveFocus();
            currentFrame.disappear();
        }
        const step = flow.step;
        const frame = frameComponent.createObject(column, { width: step === steps.welcome ? 620 : 460 });
        pages[step].createObject(frame.body, {
            width: Qt.binding(() => frame.width),
            flow: flow,
            model: onboarding.model,
            isSheet: onboarding.isSheet,
            frame: frame
        });
        currentFrame = frame;
        // A page taller than the window opens at its top, its counter and
        // title whole; its actions wait at the window's bottom edge.
        scroller.contentY = 0;
        frame.appear();
    }

    Connections {
        target: onboarding.flow
        function onStepChanged() { onboarding.showStep(); }
    }
    Component.onCompleted: {
        if (!flow) flow = SetupFlows.make(model, isSheet, onboarding);
        // The wizard holds the keyboard where its page gives it to no field
        // (the welcome page), so that the keys scroll it.
        forceActiveFocus();
        showStep();
    }
    Component.onDestruction: {
        flow.cancelDiscovery();
        flow.cancelAttempt();
    }

    Component {
        id: frameComponent
        StepFrame {
            x: (column.width - width) / 2
            y: Math.max(48, (scroller.height - height) / 2)
            viewBottom: scroller.contentY + scroller.height - y
            viewLeft: -x
            viewWidth: scroller.width
        }
    }
    Component { id: welcomePage; WelcomeStep {} }
    Component { id: addressPage; AddressStep {} }
    Component { id: credentialsPage; CredentialsStep {} }
    Component { id: connectingPage; ConnectingStep {} }
    Component { id: donePage; DoneStep {} }
}
