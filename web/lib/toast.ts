// The one way the pages show toasts. Screens call these instead of sonner
// directly, so ids, durations and wording stay in one place.
import { toast as sonner, type ExternalToast } from "sonner";

export type ToastId = string | number;
export type ToastOptions = ExternalToast;

export const toast = {
  success: (message: string, options?: ToastOptions): ToastId => sonner.success(message, options),
  error: (message: string, options?: ToastOptions): ToastId => sonner.error(message, options),
  info: (message: string, options?: ToastOptions): ToastId => sonner.info(message, options),
  warning: (message: string, options?: ToastOptions): ToastId => sonner.warning(message, options),
  /** A spinner toast; pass its id to a later call (`{ id }`) to turn it into another. */
  loading: (message: string, options?: ToastOptions): ToastId => sonner.loading(message, options),
  message: (message: string, options?: ToastOptions): ToastId => sonner(message, options),
  dismiss: (id?: ToastId): void => {
    sonner.dismiss(id);
  },
};
