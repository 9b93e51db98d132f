import { Suspense } from "react";

import { LoginPage } from "@/components/auth/login-page";

// The page reads its query parameters, which a static page only knows in the browser.
export default function Page() {
  return (
    <Suspense>
      <LoginPage />
    </Suspense>
  );
}
