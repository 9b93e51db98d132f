export { PlatformProvider, usePlatform, DEFAULT_PLATFORM, type PlatformFacts } from "./platform-provider";
export { deepLinkRoute, handleDeepLinks, listenForDeepLinks, useDeepLinkListener, type DeepLinkResult } from "./deep-link";
export { checkForUpdates, updateTexts, UPDATE_FAILURE_LOG } from "./updater";
