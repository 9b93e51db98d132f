import { Suspense } from "react";

import { ResetPasswordPage } from "@/components/auth/reset-password-page";

// The page reads its query parameters, which a static page only knows in the browser.
export default function Page() {
  return (
    <Suspense>
      <ResetPasswordPage />
    </Suspense>
  );
}
