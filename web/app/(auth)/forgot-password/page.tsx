import { ForgotPasswordPage } from "@/components/auth/forgot-password-page";

export default function Page() {
  return <ForgotPasswordPage />;
}
